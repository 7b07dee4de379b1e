## real_data_hashes (module_dir, testdata_dir, out_file, flip)
##
## One fixed set of calls of every module on the real test data, each
## result written to OUT_FILE as "<call> <sha256 of class, size and bytes>".
## Every host (Octave release, Debian release, architecture) must give the
## same lines as every other: the modules fix their order of operations and
## are built without fused multiply-adds.
##
## Everything around the calls is kept free of the host's own numerics, so
## that only the modules can make two hosts differ: vectors are exact
## rationals made by integer arithmetic (no libm), and the Cholesky factor
## R of B'*B is computed here by scalar operations, which the interpreter
## evaluates one IEEE operation at a time (no BLAS, no LAPACK, no fused
## multiply-add).
##
## FLIP (optional, default false) changes the last bit of the first value of
## the first result before it is hashed: the comparison of hosts must fail
## on it.
function real_data_hashes (module_dir, testdata_dir, out_file, flip)
  if (nargin < 4)
    flip = false;
  endif
  addpath (module_dir);
  lines = {};
  mtx = @(name) __tintora_testdata__ ("mtx", name, testdata_dir);

  for name = {"sym/LF10.mtx", "sym/bcsstk01.mtx", "sym/bcsstk02.mtx", "sym/mesh1e1.mtx", ...
              "sym/494_bus.mtx", "sym/Trefethen_500.mtx", "sym/gr_30_30.mtx"}
    W = tril (mtx (name{1}));
    n = rows (W);
    lines{end + 1} = record (flip && isempty (lines), ["halfstored_product " name{1} " x1"], halfstored_product (exact_vector (n, 1), W));
    lines{end + 1} = record (flip && isempty (lines), ["halfstored_product " name{1} " x2"], halfstored_product (exact_vector (n, 2), W));
  endfor

  for name = {"QAFIRO", "DUAL1", "CVXQP1_S", "QSHARE1B"}
    W = tril (mtx (["qp/" name{1} "_W.mtx"]));
    B = mtx (["qp/" name{1} "_B.mtx"]);
    R = scalar_cholesky (B);
    n = rows (W);
    lines{end + 1} = record (flip && isempty (lines), ["constrained_product " name{1} " x1"], constrained_product (exact_vector (n, 1), W, B, R));
    lines{end + 1} = record (flip && isempty (lines), ["constrained_product " name{1} " x3"], constrained_product (exact_vector (n, 3), W, B, R));
  endfor

  for name = {"unsym/west0067.mtx", "unsym/fs_183_1.mtx", "unsym/west0479.mtx", ...
              "rect/lp_afiro.mtx", "rect/ash219.mtx", "rect/illc1033.mtx", ...
              "complex/qc324.mtx", "complex/young1c.mtx", "complex/mhd1280b.mtx"}
    S = mtx (name{1});
    d1 = exact_vector (rows (S), 5);
    d2 = exact_vector (columns (S), 7);
    lines{end + 1} = record (flip && isempty (lines), ["rowcol_rescale " name{1} " d1 d2"], rowcol_rescale (S, d1, d2));
    lines{end + 1} = record (flip && isempty (lines), ["rowcol_rescale " name{1} " d1"], rowcol_rescale (S, d1, []));
    lines{end + 1} = record (flip && isempty (lines), ["rowcol_rescale " name{1} " d2"], rowcol_rescale (S, [], d2));
  endfor

  maps = {"octave_gray_256", "mpl_viridis", "mpl_magma", "octave_jet_10", "octave_lines_7"};
  for image = {"smile", "objects", "PyBanner048", "octave_default_img"}
    folder = fullfile (testdata_dir, "images");
    X = read_pgm (fullfile (folder, [image{1} ".index.pgm"]));
    palette = dlmread (fullfile (folder, [image{1} ".palette.csv"]));
    lines{end + 1} = record (flip && isempty (lines), ["ext_palmapper " image{1} " uint8"], ext_palmapper (X, palette));
    lines{end + 1} = record (flip && isempty (lines), ["ext_palmapper " image{1} " double"], ext_palmapper (double (X) + 1, palette));
    for m = maps
      cmap = dlmread (fullfile (testdata_dir, "colormaps", [m{1} ".csv"]));
      lines{end + 1} = record (flip && isempty (lines), ["ext_palmapper " image{1} " " m{1}], ext_palmapper (X, cmap));
    endfor
  endfor

  for args = {{3}, {2, 5}, {[4 1 3]}, {0, 7}, {2, 3, "single"}}
    lines{end + 1} = record (flip && isempty (lines), ["unitarrays " disp_args(args{1})], unitarrays (args{1}{:}));
  endfor

  fid = fopen (out_file, "w");
  if (fid < 0)
    error ("real_data_hashes: cannot write %s", out_file);
  endif
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  printf ("real_data_hashes: %d results hashed into %s\n", numel (lines), out_file);
endfunction

## An n-by-1 vector of exact values, different for each seed: integers
## scaled by a power of two, made without any library function.
function x = exact_vector (n, seed)
  k = (1:n)';
  x = (mod (k * (7919 + 2 * seed) + 13 * seed, 1021) - 510) / 64;
  x(x == 0) = 1 / 128;
endfunction

## R with R'*R = B'*B, B'*B and the factorization done entry by entry in
## scalar operations in a fixed order.
function R = scalar_cholesky (B)
  F = full (B);
  [n, k] = size (F);
  G = zeros (k);
  for i = 1:k
    for j = i:k
      s = 0;
      for r = 1:n
        if (F(r, i) != 0 && F(r, j) != 0)
          s = s + F(r, i) * F(r, j);
        endif
      endfor
      G(i, j) = s;
    endfor
  endfor
  R = zeros (k);
  for j = 1:k
    for i = 1:j
      s = G(i, j);
      for p = 1:i - 1
        s = s - R(p, i) * R(p, j);
      endfor
      if (i == j)
        R(j, j) = sqrt (s);
      else
        R(i, j) = s / R(i, i);
      endif
    endfor
  endfor
  R = sparse (R);
endfunction

function X = read_pgm (file)
  fid = fopen (file, "r");
  magic = fgetl (fid);
  sizes = fscanf (fid, "%d", 3);
  fread (fid, 1, "uint8");   # the one whitespace byte after the header
  X = fread (fid, [sizes(1), sizes(2)], "uint8=>uint8")';
  fclose (fid);
  if (! strcmp (magic, "P5"))
    error ("real_data_hashes: %s is no binary PGM file", file);
  endif
endfunction

function line = record (flip, label, value)
  line = sprintf ("%s %s", label, value_hash (value, flip));
endfunction

## SHA-256 of the class, the size and the bytes of a result; a sparse one by
## its row indices, column starts and values.
function h = value_hash (v, flip)
  head = sprintf ("%s %s %d|", class (v), mat2str (size (v)), issparse (v));
  if (issparse (v))
    [i, j, s] = find (v);
    parts = {typecast(int64 (i(:)), "uint8"), typecast(int64 (j(:)), "uint8"), value_bytes(s, flip)};
  else
    parts = {value_bytes(v, flip)};
  endif
  h = hash ("sha256", [head char(vertcat (parts{:})')]);
endfunction

function b = value_bytes (v, flip)
  if (iscomplex (v))
    v = [real(v(:)); imag(v(:))];
  endif
  b = typecast (v(:), "uint8");
  if (flip && ! isempty (b))
    b(1) = bitxor (b(1), uint8 (1));
  endif
  b = b(:);
endfunction

function s = disp_args (args)
  s = strjoin (cellfun (@(a) disp_one (a), args, "UniformOutput", false), ",");
endfunction

function s = disp_one (a)
  if (ischar (a))
    s = ["'" a "'"];
  else
    s = mat2str (a);
  endif
endfunction
