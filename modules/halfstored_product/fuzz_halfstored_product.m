function part = fuzz_halfstored_product ()
% FUZZ_HALFSTORED_PRODUCT  halfstored_product's part of the Octave fuzzer
% (tintora_fuzz): a nearly valid call is an n-element x and a sparse n-by-n
% W holding its lower half with the diagonal; the errors come in the order
% the help file documents; a result must be Octave's own product with the
% symmetric matrix W stands for, to rounding, and bit for bit the documented
% order of operations (the products' shared rules, fuzz_product_rules).

  rules = fuzz_product_rules ();
  part = rules.part (@build, @predict, @judge, @fixed_call);
endfunction

function [args, nout] = build (kit)
  nout = kit.requested_results ();
  n = kit.small_size (12);
  pattern = 2;
  if (kit.one_in (6)) pattern = 1 + kit.rint (7); endif
  args = {kit.dense_vector(n, kit.one_in (4)), kit.sparse_matrix(n, n, pattern, false, false)};
endfunction

function want = predict (kit, rules, args, nout)
  want = rules.predict_products (kit, "halfstored_product", args, nout, 2);
endfunction

function problem = judge (kit, rules, args, got)
  y = got.results{1};
  [x, W] = args{1:2};
  n = rows (W);
  x = @() reshape (x(1:n), n, 1);
  problem = rules.judge_product (kit, y, n, @() against_dense_product (rules, W, x (), y), ...
                                 @() rules.symmetric_product_in_order (n, W, x ()));
endfunction

function problem = fixed_call (kit)
  problem = "";
  if (! isequal (halfstored_product ([1; 1], sparse ([2 0; 1 3])), [3; 4]))
    problem = "halfstored_product([1;1], sparse([2 0;1 3])) is not [3;4]";
  endif
endfunction

% The symmetric matrix the lower half stands for (entries above the
% diagonal count for both halves too), times x, to rounding.
function problem = against_dense_product (rules, W, x, y)
  problem = "";
  A = rules.mirrored (W);
  reference = full (A * x);
  % From every stored entry on its own: an entry and its mirror image both
  % stored sum into one entry of A, which may cancel.
  magnitude = rules.mirrored (abs (W));
  bound = full (magnitude * abs (x));
  terms = full (sum (magnitude != 0, 2)) + 1;
  tol = 2 * terms * eps .* bound + 2 * terms * realmin;
  % A stored zero times Inf or NaN is NaN in the module, but Octave drops
  % stored zeros when it builds A: such rows are left to the exact check.
  [r, c] = find (W);
  stored = sparse ([r(:); c(:)], [c(:); r(:)], 1, rows (W), columns (W));
  check = isfinite (bound) & isfinite (reference) & ! (stored * double (! isfinite (x)));
  bad = check & ! (abs (y - reference) <= tol);
  if (any (bad))
    problem = sprintf ("y differs from (W + tril(W,-1).')*x beyond rounding at row %d: %.17g, expected %.17g", ...
                       find (bad, 1), y(find (bad, 1)), reference(find (bad, 1)));
  endif
endfunction
