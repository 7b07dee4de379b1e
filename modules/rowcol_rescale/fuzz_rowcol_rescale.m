function part = fuzz_rowcol_rescale ()
% FUZZ_ROWCOL_RESCALE  rowcol_rescale's part of the Octave fuzzer
% (tintora_fuzz): a nearly valid call is a sparse m-by-n S, real or complex,
% and factors that are empty or of length m and n; the errors come in the
% order the help file documents, plain messages included; a result must
% keep S's structure with every entry scaled as (S(r,j)*d1(r))*d2(j).

  part = struct ("build", @build, "predict", @predict, "judge", @judge, "fixed_call", @fixed_call);
endfunction

function [args, nout] = build (kit)
  if (kit.one_in (4)) nout = kit.requested_results (); else nout = 1 - kit.rint (2); endif
  if (kit.one_in (12))
    m = 2^31 + kit.rint (2^31) * 3;   % more rows than 32 bits count
  else
    m = kit.small_size (8);
  endif
  n = kit.small_size (8);
  pattern = 1;
  if (kit.one_in (8)) pattern = 7; endif
  S = kit.sparse_matrix (m, n, pattern, kit.one_in (3), false);
  args = {S, factor(kit, m), factor(kit, n)};
endfunction

function d = factor (kit, len)
  if (len > 2^15)
    d = [];
    return;
  endif
  switch (kit.rint (5))
    case 0, d = [];
    case 1, d = kit.dense_vector (len, true);
    otherwise, d = kit.dense_vector (len, false);
  endswitch
endfunction

% A factor's length as the module reads it: its rows, or the product of
% its other dimensions when that is larger.
function len = factor_length (d)
  dims = size (d);
  len = max (dims(1), prod (dims(2:end)));
endfunction

function want = predict (kit, args, nout)
  want = struct ("kind", "ok", "id", "", "message", "");
  plain = @(text) kit.fail_with (want, "", text);
  if (numel (args) != 3)
    want = plain ("Three input arguments required");
  elseif (nout > 1)
    want = plain ("Too many output arguments.");
  elseif (! issparse (args{1}))
    want = plain ("Input argument #1 must be of type sparse");
  elseif (issparse (args{2}) || issparse (args{3}))
    want = plain ("Input argument #2 & #3 must be of type full");
  elseif (factor_length (args{2}) > 0 && factor_length (args{2}) != rows (args{1}))
    want = plain ("Row multiplication dimension mismatch.");
  elseif (factor_length (args{3}) > 0 && factor_length (args{3}) != columns (args{1}))
    want = plain ("Column multiplication dimension mismatch.");
  elseif (! isa (args{1}, "double"))
    want = kit.fail_with (want, "Tintora:rowcol_rescale:notDouble", "Input argument #1 must be of type double");
  elseif (! isa (args{2}, "double") || ! isa (args{3}, "double"))
    want = kit.fail_with (want, "Tintora:rowcol_rescale:factorNotDouble", ...
                          "Input argument #2 & #3 must be of type double");
  elseif (numel (args{2}) < factor_length (args{2}))
    want = plain ("Row multiplication dimension mismatch.");
  elseif (numel (args{3}) < factor_length (args{3}))
    want = plain ("Column multiplication dimension mismatch.");
  endif
endfunction

% T has S's structure, each entry (S(r,j)*d1(r))*d2(j) with the real parts
% of the factors. Octave turns a complex result whose imaginary parts are
% all zero into a real one and drops its zero entries then.
function problem = judge (kit, args, nout, got)
  T = got.results{1};
  [S, d1, d2] = args{:};
  problem = "";
  [m, n] = size (S);
  [i, j, v] = find (S);
  i = i(:); j = j(:); v = v(:);
  cplx = iscomplex (S);
  re = real (v);
  im = imag (v);
  if (factor_length (d1) > 0)
    f = real (d1(:));
    re = re .* f(i);
    if (cplx) im = im .* f(i); endif
  endif
  if (factor_length (d2) > 0)
    f = real (d2(:));
    re = re .* f(j);
    if (cplx) im = im .* f(j); endif
  endif
  if (cplx && all (im == 0))
    cplx = false;
    kept = re != 0;
    i = i(kept)(:); j = j(kept)(:); re = re(kept)(:); im = zeros (size (re));
  endif
  if (! (issparse (T) && isa (T, "double") && isequal (size (T), [m n])))
    problem = sprintf ("T is %s, not a sparse double %d-by-%d", kit.describe (T), m, n);
  elseif (iscomplex (T) != cplx)
    problem = sprintf ("T is %s; expected complex %d", kit.describe (T), cplx);
  else
    [iT, jT, vT] = find (T);
    iT = iT(:); jT = jT(:); vT = vT(:);
    if (! isequal ([iT jT], [i j]))
      problem = sprintf ("T stores %d entries in another structure than S's %d", numel (iT), numel (i));
    elseif (! kit.same_bits (real (vT), re) || ! kit.same_bits (imag (vT), im))
      bad = find (real (vT) != re | imag (vT) != im, 1);
      if (isempty (bad)) bad = 1; endif
      problem = sprintf ("entry (%d,%d) is %.17g%+.17gi; expected %.17g%+.17gi", i(bad), j(bad), ...
                         real (vT(bad)), imag (vT(bad)), re(bad), im(bad));
    endif
  endif
endfunction

function problem = fixed_call (kit)
  problem = "";
  T = rowcol_rescale (sparse ([1 0; 2 3]), [10; 100], [1; 2]);
  if (! (isequal (full (T), [10 0; 200 600]) && nnz (T) == 3))
    problem = "rowcol_rescale(sparse([1 0;2 3]), [10;100], [1;2]) is not [10 0;200 600]";
  endif
endfunction
