## real_data_hashes (module_dir, testdata_dir, out_file, flip)
##
## One fixed set of calls of every module on the real test data, each
## result written to OUT_FILE as "<call> <sha256 of class, size and bytes>".
## Each module's folder gives its calls in hosts_<name>.m:
##   calls = hosts_<name> (kit)
## rows {label, result}, the label starting with the module's name; KIT has
## the fields mtx (a test matrix by its name under testdata/mtx),
## exact_vector, scalar_cholesky, read_pgm, disp_args (arguments as a label)
## and testdata_dir.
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
  modules_dir = fullfile (fileparts (mfilename ("fullpath")), "..", "..", "modules");
  lines = {};
  kit = struct ("testdata_dir", testdata_dir, "exact_vector", @exact_vector, "scalar_cholesky", @scalar_cholesky, ...
                "read_pgm", @read_pgm, "disp_args", @disp_args);
  kit.mtx = @(name) __tintora_testdata__ ("mtx", name, testdata_dir);
  for name = module_names (modules_dir)
    calls = module_calls (modules_dir, name{1}, kit);
    for c = 1:rows (calls)
      lines{end + 1} = record (flip && isempty (lines), calls{c, 1}, calls{c, 2});
    endfor
  endfor

  fid = fopen (out_file, "w");
  if (fid < 0)
    error ("real_data_hashes: cannot write %s", out_file);
  endif
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  printf ("real_data_hashes: %d results hashed into %s\n", numel (lines), out_file);
endfunction

## The modules in the order of the module list, modules/list.cmake.
function names = module_names (modules_dir)
  text = fileread (fullfile (modules_dir, "list.cmake"));
  names = regexp (text, '^tintora_module\((\w+)', "tokens", "lineanchors");
  names = cellfun (@(t) t{1}, names, "UniformOutput", false);
endfunction

## A module's part, from its folder: put after everything else on the path,
## so the module file stays ahead of its help file.
function calls = module_calls (modules_dir, name, kit)
  folder = fullfile (modules_dir, name);
  part = ["hosts_" name];
  if (! exist (fullfile (folder, [part ".m"]), "file"))
    error ("real_data_hashes: %s.m, the module's calls, is missing from %s", part, folder);
  endif
  addpath (folder, "-end");
  calls = feval (part, kit);
  rmpath (folder);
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
