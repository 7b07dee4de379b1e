function part = fuzz_ext_palmapper ()
% FUZZ_EXT_PALMAPPER  ext_palmapper's part of the Octave fuzzer
% (tintora_fuzz): a nearly valid call is an M-by-N double, uint8 or uint16
% index image with indices around 1..P (some out of range, fractional or
% raw) and a P-by-3 colour table with intensities around [0, 1]; the errors
% come in the order the help file documents; a result must be the colour
% table in bytes, looked up pixel for pixel by the documented rules.

  part = struct ("build", @build, "predict", @predict, "judge", @judge, ...
                 "fixed_call", @fixed_call);
endfunction

function [args, nout] = build (kit)
  nout = kit.requested_results ();
  p = 1 + kit.small_size (6);
  if (kit.one_in (8)) p = 250 + kit.rint (20); endif
  args = {index_image(kit, p), colour_table(kit, p)};
endfunction

% Indices around 1..P, some out of range, fractional, raw or NaN.
function X = index_image (kit, p)
  m = kit.small_size (10);
  n = kit.small_size (10);
  classes = {"double", "uint8", "uint16"};
  cls = classes{1 + kit.rint (3)};
  X = kit.dense_array ([m n], cls, false);
  count = numel (X);
  index = floor (rand (count, 1) * (p + 3));
  if (strcmp (cls, "double"))
    fractional = rand (count, 1) < 0.25;
    index(fractional) += (floor (256 * rand (nnz (fractional), 1)) - 128) / 256;
  endif
  keep_raw = rand (count, 1) < 1 / 6;
  X(! keep_raw) = cast (index(! keep_raw), cls);
endfunction

function map = colour_table (kit, p)
  map = kit.dense_array ([p 3], "double", false);
  table = (floor (256 * rand (p, 3)) - 12) / 230;
  plain = rand (p, 3) >= 1 / 8;
  map(plain) = table(plain);
endfunction

function want = predict (kit, args, nout)
  want = struct ("kind", "ok", "id", "", "message", "");
  id = "Tintora:palmapper:";
  if (numel (args) != 2)
    want = kit.fail_with (want, [id "wrongNumInputs"], "PALMAPPER expected two input arguments.");
    return;
  elseif (nout > 1)
    want = kit.fail_with (want, [id "wrongNumOutputs"], "PALMAPPER expected at most one output argument.");
    return;
  endif
  [X, map] = args{:};
  if (! (isa (X, "double") || isa (X, "uint8") || isa (X, "uint16")))
    want = kit.fail_with (want, [id "invalidInputType"], "X must be uint8, uint16, or double.");
  elseif (ndims (X) != 2)
    want = kit.fail_with (want, [id "inputNot2D"], "X must be two-dimensional.");
  elseif (issparse (X))
    want = kit.fail_with (want, [id "sparseInput"], "X must not be sparse.");
  elseif (ndims (map) != 2 || columns (map) != 3)
    want = kit.fail_with (want, [id "invalidMapSize"], "CMAP must be a P-by-3 matrix.");
  elseif (! isa (map, "double"))
    want = kit.fail_with (want, [id "invalidMapType"], "CMAP must be double.");
  elseif (issparse (map))
    want = kit.fail_with (want, [id "sparseMap"], "CMAP must not be sparse.");
  elseif (rows (map) == 0)
    want = kit.fail_with (want, [id "emptyMap"], "CMAP must have at least one row.");
  elseif (max (size (X)) >= 2^31 && ! can_make_rgb (size (X)))
    % An M-by-N-by-3 array that Octave itself cannot make (its sizes'
    % product overflows, zeros or not): the host fails to create it.
    want = kit.fail_with (want, "Octave:bad-alloc", "");
  endif
endfunction

function t = can_make_rgb (dims)
  try
    zeros ([dims 3], "uint8");
    t = true;
  catch
    t = false;
  end_try_catch
endfunction

% The colour table in bytes, FLOOR(255*v + 0.5) clamped, looked up with the
% clamped one-based index of every pixel.
function problem = judge (kit, args, nout, got)
  rgb = got.results{1};
  [X, map] = args{:};
  problem = "";
  P = rows (map);
  map = real (map);
  bytes = floor (255 * map + 0.5);
  bytes(isnan (map) | map < 0) = 0;
  bytes(map > 1) = 255;
  if (isinteger (X))
    idx = min (double (X) + 1, P);
  else
    X = real (X);
    idx = floor (X + 0.5);
    idx(isnan (X) | X < 1) = 1;
    idx(X > P) = P;
  endif
  expected = reshape (uint8 (bytes(idx(:), :)), [size(X) 3]);
  if (! (isa (rgb, "uint8") && isreal (rgb) && ! issparse (rgb) && isequal (size (rgb), [size(X) 3])))
    problem = sprintf ("RGB is %s, not a uint8 %d-by-%d-by-3 array", kit.describe (rgb), rows (X), columns (X));
  elseif (! isequal (rgb, expected))
    bad = find (rgb != expected, 1);
    problem = sprintf ("RGB element %d is %d; expected %d", bad, rgb(bad), expected(bad));
  endif
endfunction

function problem = fixed_call (kit)
  problem = "";
  map = [1 0 0; 0 1 0; 0 0 1; 0.5 0.5 0.5];
  rgb = ext_palmapper ([1 2 3; 4 1 2], map);
  if (! isequal (rgb(:,:,1), uint8 ([255 0 0; 128 255 0])) || ! isequal (ext_palmapper (uint8 ([0 1 2; 3 0 1]), map), rgb))
    problem = "ext_palmapper of the worked case gives other colours";
  endif
endfunction
