function part = fuzz_halfstored_product ()
% FUZZ_HALFSTORED_PRODUCT  halfstored_product's part of the Octave fuzzer
% (tintora_fuzz): a nearly valid call is an n-element x and a sparse n-by-n
% W holding its lower half with the diagonal; the errors come in the order
% the help file documents; a result must be Octave's own product with the
% symmetric matrix W stands for, to rounding, and bit for bit the documented
% order of operations.
%
%   Besides its part (build, predict, judge, fixed_call), PART offers the
%   products' shared rules to constrained_product's part: predict_products,
%   judge_product, mirrored, symmetric_product_in_order and
%   sparse_real_double.

  part = struct ("build", @build, "predict", @predict, "judge", @judge, ...
                 "fixed_call", @fixed_call, "predict_products", @predict_products, ...
                 "judge_product", @judge_product, "mirrored", @mirrored, ...
                 "symmetric_product_in_order", @symmetric_product_in_order, ...
                 "sparse_real_double", @sparse_real_double);
endfunction

function [args, nout] = build (kit)
  nout = kit.requested_results ();
  n = kit.small_size (12);
  pattern = 2;
  if (kit.one_in (6)) pattern = 1 + kit.rint (7); endif
  args = {kit.dense_vector(n, kit.one_in (4)), kit.sparse_matrix(n, n, pattern, false, false)};
endfunction

function want = predict (kit, args, nout)
  want = predict_products (kit, "halfstored_product", args, nout, 2);
endfunction

function problem = judge (kit, args, nout, got)
  y = got.results{1};
  [x, W] = args{1:2};
  n = rows (W);
  x = @() reshape (x(1:n), n, 1);
  problem = judge_product (kit, y, n, @() against_dense_product (W, x (), y), ...
                           @() symmetric_product_in_order (n, W, x ()));
endfunction

function problem = fixed_call (kit)
  problem = "";
  if (! isequal (halfstored_product ([1; 1], sparse ([2 0; 1 3])), [3; 4]))
    problem = "halfstored_product([1;1], sparse([2 0;1 3])) is not [3;4]";
  endif
endfunction

function t = dense_real_double (a)
  t = isa (a, "double") && ! issparse (a) && ! iscomplex (a);
endfunction

function t = sparse_real_double (a)
  t = isa (a, "double") && issparse (a) && ! iscomplex (a);
endfunction

% The errors of x and W, which both products check first, in this order;
% want.kind stays "ok" when x and W are right.
function want = predict_products (kit, fn, args, nout, needed)
  want = struct ("kind", "ok", "id", "", "message", "");
  id = ["Tintora:" fn ":"];
  if (numel (args) < needed)
    want = kit.fail_with (want, [id "wrongNumInputs"], "");
  elseif (nout > 1)
    want = kit.fail_with (want, [id "wrongNumOutputs"], "");
  elseif (! dense_real_double (args{1}))
    want = kit.fail_with (want, [id "invalidX"], "");
  elseif (! sparse_real_double (args{2}))
    want = kit.fail_with (want, [id "invalidW"], "");
  elseif (rows (args{2}) != columns (args{2}))
    want = kit.fail_with (want, [id "nonSquareW"], "");
  elseif (numel (args{1}) < rows (args{2}))
    want = kit.fail_with (want, [id "shortX"], "");
  endif
endfunction

% What is wrong with a product's y: not a real dense n-by-1 double, beyond
% rounding of Octave's own expression (against ()), or not the bits of the
% documented order of operations (exact ()); "" when nothing is. The
% references are computed only once y has the shape they need.
function problem = judge_product (kit, y, n, against, exact)
  if (! (isa (y, "double") && ! issparse (y) && isreal (y) && isequal (size (y), [n 1])))
    problem = sprintf ("y is %s, not a real dense %d-by-1 double", kit.describe (y), n);
    return;
  endif
  problem = against ();
  if (isempty (problem))
    expected = exact ();
    if (! kit.same_bits (y, expected))
      problem = sprintf ("y differs in its bits from the documented order of operations (max |diff| %g)", ...
                         max (abs (y - expected)));
    endif
  endif
endfunction

% The symmetric matrix the lower half stands for (entries above the
% diagonal count for both halves too), times x, to rounding.
function problem = against_dense_product (W, x, y)
  problem = "";
  A = mirrored (W);
  reference = full (A * x);
  % From every stored entry on its own: an entry and its mirror image both
  % stored sum into one entry of A, which may cancel.
  magnitude = mirrored (abs (W));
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

% The symmetric matrix W stands for: every entry off the diagonal, above or
% below it, counts for itself and its mirror image; the diagonal once.
function A = mirrored (W)
  [r, c, v] = find (W);
  r = r(:); c = c(:); v = v(:);
  d = r == c;
  A = sparse ([r(! d); c(! d); r(d)], [c(! d); r(! d); c(d)], [v(! d); v(! d); v(d)], ...
              rows (W), columns (W));
endfunction

% y = W*x for W by its lower half, in the documented order: per column an
% accumulator from y(i), the diagonal first, then every other entry
% scattered into y(r) and gathered into the accumulator in storage order.
function y = symmetric_product_in_order (n, W, x)
  [r, c, v] = find (W);
  r = r(:); c = c(:); v = v(:);
  y = zeros (n, 1);
  for i = 1:n
    idx = find (c == i);
    acc = y(i);
    if (! isempty (idx) && r(idx(1)) == i)
      acc = acc + x(i) * v(idx(1));
      idx = idx(2:end);
    endif
    if (! isempty (idx))
      rr = r(idx);
      vv = v(idx);
      y(rr) = y(rr) + x(i) * vv;
      s = cumsum ([acc; x(rr) .* vv]);
      acc = s(end);
    endif
    y(i) = acc;
  endfor
endfunction

