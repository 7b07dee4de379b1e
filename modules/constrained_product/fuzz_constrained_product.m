function part = fuzz_constrained_product ()
% FUZZ_CONSTRAINED_PRODUCT  constrained_product's part of the Octave fuzzer
% (tintora_fuzz): a nearly valid call is an n-element x, a lower-half n-by-n
% W, an n-by-k B and an upper k-by-k R; the errors come in the order the
% help file documents (x and W first, by the products' shared rules,
% fuzz_product_rules, which also give the product in order); a result must
% be Octave's own P*A*P*x to rounding, and bit for bit the documented order
% of operations.

  rules = fuzz_product_rules ();
  part = rules.part (@build, @predict, @judge, @fixed_call);
endfunction

function [args, nout] = build (kit)
  nout = kit.requested_results ();
  args = constrained_call (kit);
endfunction

% An n-element x, a lower-half n-by-n W, an n-by-k B and an upper k-by-k R.
% A third of the calls are well posed: moderate values and R = chol(B'*B),
% so the tolerance check against Octave's solves means something.
function args = constrained_call (kit)
  n = kit.small_size (10);
  k = kit.rint (min (n, 4) + 1);
  if (kit.one_in (3) && n <= 64)
    A = round (8 * rand (n)) - 4;
    W = sparse (tril (A + A.' + 8 * n * eye (n)));
    B = sparse (round (6 * rand (n, k)) - 3) + speye (n, k);
    try
      [R, failed] = chol (B.' * B);
    catch
      failed = true;
    end_try_catch
    if (failed)
      R = speye (k);
    endif
    args = {8 * rand(n, 1) - 4, W, B, sparse(R)};
    return;
  endif
  k_r = k;
  if (kit.one_in (8))
    if (kit.one_in (2)) k_r = k + 1; elseif (k > 0) k_r = k - 1; else k_r = 2; endif
  endif
  x_length = n;
  if (kit.one_in (10)) x_length = max (n - 1, 0); endif
  w_pattern = 2;
  if (kit.one_in (8)) w_pattern = 1 + kit.rint (7); endif
  b_pattern = 1;
  if (kit.one_in (8)) b_pattern = 7; endif
  r_pattern = 4;
  if (kit.one_in (8)) r_pattern = 1 + kit.rint (7); endif
  args = {kit.dense_vector(x_length, kit.one_in (4)), kit.sparse_matrix(n, n, w_pattern, false, false), ...
          kit.sparse_matrix(n, k, b_pattern, false, false), kit.sparse_matrix(k_r, k_r, r_pattern, false, false)};
endfunction

function want = predict (kit, rules, args, nout)
  want = rules.predict_products (kit, "constrained_product", args, nout, 4);
  if (! strcmp (want.kind, "ok"))
    return;
  endif
  id = "Tintora:constrained_product:";
  if (! rules.sparse_real_double (args{3}))
    want = kit.fail_with (want, [id "invalidB"], "");
  elseif (rows (args{3}) != rows (args{2}))
    want = kit.fail_with (want, [id "sizeMismatchB"], "");
  elseif (! rules.sparse_real_double (args{4}))
    want = kit.fail_with (want, [id "invalidR"], "");
  elseif (any (size (args{4}) != columns (args{3})))
    want = kit.fail_with (want, [id "sizeMismatchR"], "");
  elseif (! ends_on_diagonals (args{4}))
    want = kit.fail_with (want, [id "missingDiagonal"], "");
  endif
endfunction

% Every column's last stored entry is its diagonal.
function t = ends_on_diagonals (R)
  [i, j] = find (R);
  i = i(:);
  j = j(:);
  if (isempty (i))
    t = columns (R) == 0;
    return;
  endif
  last = [j(1:end-1) != j(2:end); true];
  t = numel (unique (j)) == columns (R) && all (i(last) == j(last));
endfunction


function problem = judge (kit, rules, args, got)
  y = got.results{1};
  [x, W, B, R] = args{1:4};
  n = rows (W);
  x = @() reshape (x(1:n), n, 1);
  exact = @() projection_in_order (B, R, rules.symmetric_product_in_order (n, W, projection_in_order (B, R, x ())));
  problem = rules.judge_product (kit, y, n, @() against_projected_product (rules, x (), W, B, R, y), exact);
endfunction

function problem = fixed_call (kit)
  problem = "";
  W = sparse ([2 0; 1 3]);
  if (! isequal (constrained_product ([1; 1], W, sparse ([1; 0]), sparse (1)), [0; 3]))
    problem = "constrained_product([1;1], W, sparse([1;0]), sparse(1)) is not [0;3]";
  endif
endfunction

% P*A*P*x with P = I - B*inv(R'*R)*B' by Octave's own sparse products and
% triangular solves; the tolerance grows with the sizes of the terms and
% with R's condition (each projection solves twice with it).
function problem = against_projected_product (rules, x, W, B, R, y)
  problem = "";
  % Octave's sparse solves skip zero terms, so an Inf or NaN does not
  % spread as it does in the documented order: such calls are left to
  % the exact check.
  if (! (all (isfinite (x)) && all (isfinite (nonzeros (W))) && all (isfinite (nonzeros (B))) ...
         && all (isfinite (nonzeros (R)))))
    return;
  endif
  A = rules.mirrored (W);
  project = @(v) v - B * (R \ (R.' \ (B.' * v)));
  reference = full (project (A * project (x)));
  Rinv = inv (full (R));
  normB = norm (full (B), 1) + norm (full (B), Inf);
  kappa = norm (full (R), 1) * norm (Rinv, 1);
  normP = 1 + normB^2 * norm (Rinv, 1)^2;
  tol = 64 * eps * (rows (B) + columns (B) + 2) * (1 + kappa)^2 * normP^2 ...
        * norm (full (A), 1) * norm (x, Inf) + realmin;
  if (isfinite (tol) && all (isfinite (reference)) && ! (norm (y - reference, Inf) <= tol))
    problem = sprintf ("y differs from P*A*P*x beyond rounding: |y - ref| = %g > %g", ...
                       norm (y - reference, Inf), tol);
  endif
endfunction

% out = P*in in the documented order: B'*in column by column (each sum
% from 0, then added to 0), the forward solve with R', the back solve with
% R, and the subtraction of B times the solution column by column.
function out = projection_in_order (B, R, in)
  k = columns (B);
  [br, bc, bv] = find (B);
  br = br(:); bc = bc(:); bv = bv(:);
  [rr, rc, rv] = find (R);
  rr = rr(:); rc = rc(:); rv = rv(:);
  c = zeros (k, 1);
  for j = 1:k
    idx = find (bc == j);
    s = cumsum ([0; in(br(idx)) .* bv(idx)]);
    c(j) = s(end) + 0;
  endfor
  z = zeros (k, 1);
  for i = 1:k
    idx = find (rc == i);
    on = rr(idx) == i;
    off = idx(! on);
    s = cumsum ([0; z(rr(off)) .* rv(off)]);
    z(i) = (c(i) - s(end)) / rv(idx(on));
  endfor
  w = z;
  for col = k:-1:1
    idx = find (rc == col);
    value = w(col) / rv(idx(end));
    w(col) = value;
    above = idx(1:end-1);
    w(rr(above)) = w(rr(above)) - value * rv(above);
  endfor
  out = in;
  for j = 1:k
    idx = find (bc == j);
    out(br(idx)) = out(br(idx)) - w(j) * bv(idx);
  endfor
endfunction
