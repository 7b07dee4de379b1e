function rules = fuzz_product_rules ()
% FUZZ_PRODUCT_RULES  What the Octave fuzzer's parts of the products
% y = f(x, W, ...) share, where x is a dense real vector and W a sparse
% n-by-n matrix standing for a symmetric one by its lower half: the errors
% of x and W, in the order every such product checks them, and the judging
% of y.
%
%   RULES = FUZZ_PRODUCT_RULES () gives a struct of function handles:
%     predict_products (KIT, FN, ARGS, NOUT, NEEDED)   the prediction for
%         x and W (kind "ok" when both are right) for the function named FN,
%         which needs NEEDED arguments
%     judge_product (KIT, Y, N, AGAINST, EXACT)   "" or what is wrong with
%         y: its shape, AGAINST () (rounding) and the bits of EXACT ()
%     mirrored (W)                       the symmetric matrix W stands for
%     symmetric_product_in_order (N, W, X)   W*x in the documented order
%     sparse_real_double (A)             true for a sparse real double
%     part (BUILD, PREDICT, JUDGE, FIXED_CALL)   a product's part of the
%         fuzzer, whose PREDICT (KIT, RULES, ARGS, NOUT) and
%         JUDGE (KIT, RULES, ARGS, GOT) are handed these rules

  rules = struct ("predict_products", @predict_products, "judge_product", @judge_product, ...
                  "mirrored", @mirrored, "symmetric_product_in_order", @symmetric_product_in_order, ...
                  "sparse_real_double", @sparse_real_double);
  rules.part = @(build, predict, judge, fixed_call) product_part (rules, build, predict, judge, fixed_call);
endfunction

function part = product_part (rules, build, predict, judge, fixed_call)
  part = struct ("build", build, ...
                 "predict", @(kit, args, nout) predict (kit, rules, args, nout), ...
                 "judge", @(kit, args, nout, got) judge (kit, rules, args, got), ...
                 "fixed_call", fixed_call);
endfunction

function t = dense_real_double (a)
  t = isa (a, "double") && ! issparse (a) && ! iscomplex (a);
endfunction

function t = sparse_real_double (a)
  t = isa (a, "double") && issparse (a) && ! iscomplex (a);
endfunction

% The errors of x and W, which the products check first, in this order;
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
