function tintora_demo(testdata_dir, out_dir, keep)
%TINTORA_DEMO  Calls each Tintora function on real data and checks it.
%   TINTORA_DEMO runs each function once on a small real case
%   from the test data, prints what it computed and how that compares with
%   Octave's own built-ins, and writes two PNG pictures made by
%   ext_palmapper: a GIF banner through its own palette, and a grey
%   indexed image through several colour maps side by side.
%
%   The pictures go to a folder of this run's own, a fresh one from
%   TEMPNAME, whose path is printed; it is removed at the end, pictures and
%   all, so that several users, or several runs at once, never share it.
%
%   TINTORA_DEMO(TESTDATA_DIR, OUT_DIR) reads the test data from
%   TESTDATA_DIR and writes the pictures into OUT_DIR (made if missing),
%   which is left in place. By default the data is the folder testdata
%   beside this file (an installed package) or in the repository (or
%   $TINTORA_TESTDATA_DIR). TINTORA_DEMO(TESTDATA_DIR, [], 'keep') keeps
%   the fresh folder. When the module files are not first on the path,
%   build/octave of the repository is put in front.
%
%   See also CONTENTS, EXT_PALMAPPER.

here = fileparts(mfilename('fullpath'));
repo = fileparts(here);
in_repository = exist(fullfile(repo, 'CMakeLists.txt'), 'file') == 2;
if nargin < 1 || isempty(testdata_dir)
  testdata_dir = __tintora_testdata__('dir');
end
fresh = nargin < 2 || isempty(out_dir);
if fresh
  out_dir = tempname();
end
if ~exist(out_dir, 'dir')
  [made, message] = mkdir(out_dir);
  if ~made
    error('Tintora:demo:folder', 'tintora_demo: cannot make the folder %s: %s', out_dir, message);
  end
end
pictures = {fullfile(out_dir, 'PyBanner048_rgb.png'), fullfile(out_dir, 'colour_maps.png')};
if fresh && ~(nargin >= 3 && strcmp(keep, 'keep'))
  % Also when a call below fails: nothing of this run stays behind.
  cleanup = onCleanup(@() remove_pictures(out_dir, pictures));
end
% The help files alone (e.g. this folder) are no use: the module files
% must come first on the path.
if exist('halfstored_product', 'file') ~= 3 && in_repository
  addpath(fullfile(repo, 'build', 'octave'));
end

fprintf('Tintora in GNU Octave %s; module files from %s\n', version(), ...
        fileparts(which('halfstored_product')));
fprintf('Test data: %s\n', testdata_dir);
fprintf('Pictures: %s\n\n', out_dir);

demo_halfstored_product(testdata_dir);
demo_constrained_product(testdata_dir);
demo_rowcol_rescale(testdata_dir);
demo_ext_palmapper(testdata_dir, out_dir);
demo_colour_maps(testdata_dir, out_dir);
demo_unitarrays();
end

function demo_halfstored_product(testdata_dir)
name = 'sym/bcsstk01.mtx';
W = __tintora_testdata__('mtx', name, testdata_dir);
A = W + tril(W, -1).';
x = cos((1:rows(W)).');
y = halfstored_product(x, W);
fprintf('halfstored_product(x, W): W = lower half of %s, %d-by-%d, %d of %d entries stored\n', ...
        name, rows(W), columns(W), nnz(W), nnz(A));
fprintf('  y(1:3) = %s\n', mat2str(y(1:3).', 6));
fprintf('  against A*x with the full symmetric A: max|y - A*x| / max|A*x| = %.1e\n\n', ...
        max(abs(y - A * x)) / max(abs(A * x)));
end

function demo_constrained_product(testdata_dir)
W = __tintora_testdata__('mtx', 'qp/CVXQP1_S_W.mtx', testdata_dir);
B = __tintora_testdata__('mtx', 'qp/CVXQP1_S_B.mtx', testdata_dir);
R = chol(B.' * B);
x = sin((1:rows(W)).');
y = constrained_product(x, W, B, R);
A = W + tril(W, -1).';
G = B.' * B;
project = @(v) v - B * (G \ (B.' * v));
reference = project(A * project(x));
fprintf(['constrained_product(x, W, B, R): QP CVXQP1_S, Hessian W %d-by-%d, ' ...
         'equality constraints B %d-by-%d, R = chol(B''*B)\n'], rows(W), columns(W), rows(B), columns(B));
fprintf('  norm(y) = %.6g, norm(B''*y) = %.1e (y is orthogonal to the constraints)\n', ...
        norm(y), norm(B.' * y));
fprintf('  against P*A*P*x with backslash on B''*B: max|y - ref| / max|ref| = %.1e\n\n', ...
        max(abs(y - reference)) / max(abs(reference)));
end

function demo_rowcol_rescale(testdata_dir)
name = 'unsym/west0479.mtx';
S = __tintora_testdata__('mtx', name, testdata_dir);
d1 = 1 ./ max(abs(S), [], 2);
T1 = rowcol_rescale(S, d1, []);
d2 = 1 ./ max(abs(T1), [], 1).';
T = rowcol_rescale(S, d1, d2);
D1 = spdiags(d1, 0, rows(S), rows(S));
D2 = spdiags(d2, 0, columns(S), columns(S));
reference = D1 * S * D2;
[i, j] = find(S);
[iT, jT] = find(T);
magnitudes = abs(nonzeros(S));
scaled = abs(nonzeros(T));
fprintf('rowcol_rescale(S, d1, d2): S = %s, %d-by-%d, %d entries; rows, then columns scaled to max 1\n', ...
        name, rows(S), columns(S), nnz(S));
fprintf('  entry magnitudes %.1e..%.1e before, %.1e..%.1e after\n', ...
        min(magnitudes), max(magnitudes), min(scaled), max(scaled));
fprintf('  same structure as S: %s; against spdiags(d1)*S*spdiags(d2): max|T - ref| = %.1e\n\n', ...
        yes_no(isequal([i j], [iT jT])), full(max(max(abs(T - reference)))));
end

function demo_ext_palmapper(testdata_dir, out_dir)
name = 'PyBanner048.gif';
[X, map] = imread(fullfile(testdata_dir, 'images', name));
rgb = ext_palmapper(X, map);
reference = uint8(255 * ind2rgb(X, map));
png = fullfile(out_dir, 'PyBanner048_rgb.png');
imwrite(rgb, png);
fprintf('ext_palmapper(X, map): %s, %d-by-%d %s indices, %d colours -> %s %s\n', ...
        name, rows(X), columns(X), class(X), rows(map), mat2str(size(rgb)), class(rgb));
fprintf('  against uint8(255*ind2rgb(X, map)): %s\n', ...
        yes_no(isequal(rgb, reference), 'identical', 'DIFFERENT'));
fprintf('  wrote %s (read back: %s)\n\n', png, ...
        yes_no(isequal(imread(png), rgb), 'identical', 'DIFFERENT'));
end

% A grey indexed image through its own palette and four colour maps, side
% by side: each panel is one ext_palmapper call on the image's grey levels,
% enlarged by repeating indices so the pixels stay sharp.
function demo_colour_maps(testdata_dir, out_dir)
name = 'octave_default_img.png';
[X, grey] = imread(fullfile(testdata_dir, 'images', name));
levels = reshape(uint8(round(255 * grey(double(X) + 1, 1))), size(X));   % grey level 0..255
zoom = 4;
levels = repelem(levels, zoom, zoom);
maps = {'octave_gray_256', 'mpl_viridis', 'mpl_magma', 'octave_turbo_256', 'octave_cubehelix_256'};
gap = 255 * ones(rows(levels), 8, 3, 'uint8');
panels = {};
for k = 1:numel(maps)
  map = dlmread(fullfile(testdata_dir, 'colormaps', [maps{k} '.csv']));
  panels(end + 1:end + 2) = {ext_palmapper(levels, map), gap};
end
picture = cat(2, panels{1:end - 1});
png = fullfile(out_dir, 'colour_maps.png');
imwrite(picture, png);
fprintf('ext_palmapper(levels, map) with five colour maps: %s (%d-by-%d grey levels, enlarged %dx)\n', ...
        name, rows(X), columns(X), zoom);
fprintf('  maps, left to right: %s\n', strjoin(strrep(maps, '_', ' '), ', '));
fprintf('  wrote %s\n\n', png);
end

function demo_unitarrays()
[a, b, c] = unitarrays(2, 3);
fprintf('[a, b, c] = unitarrays(2, 3): three %s %s arrays\n', mat2str(size(a)), class(a));
fprintf('  each equal to ones(2, 3): %s\n', yes_no(isequal(a, b, c, ones(2, 3))));
end

% The run's own folder goes, with the pictures it wrote and nothing else.
function remove_pictures(out_dir, pictures)
for i = 1:numel(pictures)
  if exist(pictures{i}, 'file')
    delete(pictures{i});
  end
end
rmdir(out_dir);
fprintf('Removed %s\n', out_dir);
end

function text = yes_no(flag, yes, no)
if nargin < 2
  yes = 'yes';
  no = 'NO';
end
if flag
  text = yes;
else
  text = no;
end
end

%!demo
%! tintora_demo ();
