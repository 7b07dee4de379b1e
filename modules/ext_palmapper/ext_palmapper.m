function varargout = ext_palmapper(varargin)
%EXT_PALMAPPER  Indexed image and colour map to an 8-bit RGB image.
%   RGB = EXT_PALMAPPER(X, CMAP) maps every pixel of the indexed image X
%   through the colour map CMAP and returns the true-colour image as an
%   M-by-N-by-3 uint8 array (red, green and blue planes). The colour map is
%   converted to bytes once per call; each pixel is then a table look-up.
%
%   Arguments
%     X     M-by-N index image, not sparse: double with indices counted from
%           1, or uint8 / uint16 with indices counted from 0 (as IMREAD
%           returns them). Logical images must be converted, e.g. UINT8(X).
%     CMAP  P-by-3 double colour map, P >= 1, intensities in [0, 1], not
%           sparse.
%
%   Result
%     RGB   M-by-N-by-3 uint8 array. RGB(i,j,:) is the colour of X(i,j).
%
%   Indices out of range are clamped: for double X, NaN and values below 1
%   (including -Inf) select the first colour, values above P (including
%   Inf) the last, and others round half up, FLOOR(X + 0.5). For uint8 and
%   uint16 X, values of P or more select the last colour. An intensity v
%   becomes FLOOR(255*v + 0.5); NaN and values below 0 become 0, values
%   above 1 become 255. Only real parts are read.
%
%   Errors (identifier: message)
%     Tintora:palmapper:wrongNumInputs     PALMAPPER expected two input arguments.
%     Tintora:palmapper:wrongNumOutputs    PALMAPPER expected at most one output argument.
%     Tintora:palmapper:invalidInputType   X must be uint8, uint16, or double.
%     Tintora:palmapper:inputNot2D         X must be two-dimensional.
%     Tintora:palmapper:sparseInput        X must not be sparse.
%     Tintora:palmapper:invalidMapSize     CMAP must be a P-by-3 matrix.
%     Tintora:palmapper:invalidMapType     CMAP must be double.
%     Tintora:palmapper:sparseMap          CMAP must not be sparse.
%     Tintora:palmapper:emptyMap           CMAP must have at least one row.
%   Checked in this order. Errors the host raises itself, such as running
%   out of memory, carry the host's own identifier, if it gives one.
%
%   Example
%     [X, map] = imread('image.gif');       % an indexed image
%     RGB = ext_palmapper(X, map);
%     imwrite(RGB, 'image_rgb.png');
%     % The same as uint8(255 * ind2rgb(X, map)) for an X within the map.
%
%   See also IND2RGB, IMREAD, IMWRITE, COLORMAP.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:palmapper:notCompiled', 'The module file %s is missing from %s. Tintora''s module files exist for MATLAB on Linux (.mexa64) and on Windows (.mexw64); in Octave, installing the package builds them (.mex).', ['ext_palmapper.' mexext], fileparts(mfilename('fullpath')));
end

% Octave's own mapping: clamp and round the indices, then ind2rgb and
% uint8's rounding to the nearest byte.
%!function rgb = reference (X, map)
%!  P = rows (map);
%!  if (isinteger (X))
%!    idx = min (double (X) + 1, P);
%!  else
%!    idx = floor (X + 0.5);
%!    idx(isnan (X) | X < 1) = 1;
%!    idx(X > P) = P;
%!  endif
%!  rgb = uint8 (255 * ind2rgb (idx, map));
%!endfunction

% The identifier and the whole message (which Octave prefixes with the
% function's name).
%!function check_error (id, text, varargin)
%!  err = [];
%!  try
%!    ext_palmapper (varargin{:});
%!  catch err
%!  end_try_catch
%!  assert (! isempty (err), "no error for %s", id);
%!  assert (err.identifier, id);
%!  assert (regexp (err.message, [regexptranslate("escape", text) "$"]) > 0);
%!endfunction

% A small case worked by hand: the planes are red, green, blue.
%!test
%! map = [1 0 0; 0 1 0; 0 0 1; 0.5 0.5 0.5];
%! rgb = ext_palmapper ([1 2 3; 4 1 2], map);
%! assert (class (rgb), "uint8");
%! assert (size (rgb), [2 3 3]);
%! assert (rgb(:,:,1), uint8 ([255 0 0; 128 255 0]));
%! assert (rgb(:,:,2), uint8 ([0 255 0; 128 0 255]));
%! assert (rgb(:,:,3), uint8 ([0 0 255; 128 0 0]));
%! assert (ext_palmapper (uint8 ([0 1 2; 3 0 1]), map), rgb);
%! assert (ext_palmapper (uint16 ([0 1 2; 3 0 1]), map), rgb);

% Real indexed images read by imread (uint8 indices from 0) against their
% palettes as stored: the reference RGB is palette(X + 1, :).
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! for name = {"smile.gif", "PyBanner048.gif", "octave_default_img.png", "objects.gif"}
%!   [X, map] = imread (fullfile (__tintora_testdata__ ("dir"), "images", name{1}));
%!   X = uint8 (X);
%!   [~, base] = fileparts (name{1});
%!   palette = dlmread (fullfile (__tintora_testdata__ ("dir"), "images", [base ".palette.csv"]));
%!   expected = reshape (uint8 (palette(double (X) + 1, :)), [size(X) 3]);
%!   assert (ext_palmapper (X, map), expected);
%!   assert (ext_palmapper (double (X) + 1, map), expected);
%!   assert (ext_palmapper (uint16 (X), map), expected);
%!   assert (ext_palmapper (X, map), uint8 (255 * ind2rgb (X, map)));
%! endfor

% Every colour map of the test data, with random indices of each class,
% in range and beyond, against Octave's own mapping.
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! rand ("seed", 9);
%! files = dir (fullfile (__tintora_testdata__ ("dir"), "colormaps", "*.csv"));
%! for f = files'
%!   map = dlmread (fullfile (__tintora_testdata__ ("dir"), "colormaps", f.name));
%!   P = rows (map);
%!   Xd = (P + 4) * rand (17, 23) - 2;
%!   Xd([1 5 9]) = [NaN -Inf Inf];
%!   X8 = uint8 (floor (256 * rand (9, 31)));
%!   X16 = uint16 (floor ((P + 50) * rand (31, 9)));
%!   assert (isequal (ext_palmapper (Xd, map), reference (Xd, map)), "Xd with %s", f.name);
%!   assert (isequal (ext_palmapper (X8, map), reference (X8, map)), "X8 with %s", f.name);
%!   assert (isequal (ext_palmapper (X16, map), reference (X16, map)), "X16 with %s", f.name);
%! endfor

% Octave's built-in colour maps, every index once.
%!test
%! for map = {jet(64), gray(256), hsv(7), viridis(10)}
%!   P = rows (map{1});
%!   assert (ext_palmapper (1:P, map{1}), uint8 (255 * ind2rgb (1:P, map{1})));
%! endfor

% Double indices: everything below 1 or NaN takes the first colour,
% everything above P the last, rounding half up in between.
%!test
%! map = [(1:5)' / 5, zeros(5, 2)];
%! X = [0 -1 -Inf NaN 1 1.49 1.5 2.49 2.5 4.5 5 5.4 6 Inf 1e300];
%! expected = [1 1 1 1 1 1 2 2 3 5 5 5 5 5 5];
%! assert (ext_palmapper (X, map)(:,:,1), uint8 (floor (255 * expected / 5 + 0.5)));
%!test
%! map = [0 0 0; 1 1 1];
%! assert (ext_palmapper ([1.49 2.5 2.49], map)(:,:,1), uint8 ([0 255 255]));

% Integer indices: 0 is the first colour, P and above the last.
%!test
%! map = [0.1 0 0; 0.2 0 0; 0.3 0 0];
%! red = uint8 ([26 51 77 77 77 77]);
%! assert (ext_palmapper (uint16 ([0 1 2 3 1000 65535]), map)(:,:,1), red);
%! assert (ext_palmapper (uint8 ([0 1 2 3 100 255]), map)(:,:,1), red);

% Intensities: 0, 1, 0.5 (127.5 + 0.5 = 128), 0.498, below 0, above 1, NaN.
%!test
%! v = [0; 1; 0.5; 0.498; -0.1; 1.2; NaN; -Inf; Inf];
%! map = [v, 1 - v, v / 2];
%! rgb = ext_palmapper (uint8 (0:8), map);
%! assert (rgb(:,:,1), uint8 ([0 255 128 127 0 255 0 0 255]));
%! assert (rgb(:,:,2), uint8 ([255 0 128 128 255 0 0 255 0]));
%! assert (rgb(:,:,3), uint8 ([0 128 64 63 0 153 0 0 255]));

% One colour: every pixel takes it.
%!assert (ext_palmapper ([-5 1; 7 NaN], [0.2 0.4 0.6]), repmat (reshape (uint8 ([51 102 153]), 1, 1, 3), 2, 2))

% Empty images keep their shape, with three planes.
%!test
%! rgb = ext_palmapper ([], gray (4));
%! assert (class (rgb), "uint8");
%! assert (size (rgb), [0 0 3]);
%! assert (size (ext_palmapper (zeros (0, 5, "uint8"), gray (4))), [0 5 3]);

% Only real parts are read: a complex image or map maps like its real part.
%!test
%! X = [1 2; 3 4];
%! map = jet (4);
%! assert (ext_palmapper (complex (X, 9), map), ext_palmapper (X, map));
%! assert (ext_palmapper (X, complex (map, 1)), ext_palmapper (X, map));

% Errors, in the order they are checked, with identifier and message.
%!test
%! X = magic (3);
%! map = gray (4);
%! check_error ("Tintora:palmapper:wrongNumInputs", "PALMAPPER expected two input arguments.", X);
%! check_error ("Tintora:palmapper:wrongNumInputs", "PALMAPPER expected two input arguments.", X, map, 1);
%! check_error ("Tintora:palmapper:wrongNumInputs", "PALMAPPER expected two input arguments.");
%! check_error ("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.", single (X), map);
%! check_error ("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.", int8 (X), map);
%! check_error ("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.", X > 2, map);
%! check_error ("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.", "ab", map);
%! check_error ("Tintora:palmapper:invalidInputType", "X must be uint8, uint16, or double.", single (ones (2, 2, 2)), single (map));
%! check_error ("Tintora:palmapper:inputNot2D", "X must be two-dimensional.", ones (2, 2, 2), map);
%! check_error ("Tintora:palmapper:inputNot2D", "X must be two-dimensional.", ones (2, 2, 2), sparse (map));
%! check_error ("Tintora:palmapper:sparseInput", "X must not be sparse.", sparse (X), map);
%! check_error ("Tintora:palmapper:invalidMapSize", "CMAP must be a P-by-3 matrix.", X, [map, map(:,1)]);
%! check_error ("Tintora:palmapper:invalidMapSize", "CMAP must be a P-by-3 matrix.", X, map.');
%! check_error ("Tintora:palmapper:invalidMapSize", "CMAP must be a P-by-3 matrix.", X, ones (4, 3, 2));
%! check_error ("Tintora:palmapper:invalidMapSize", "CMAP must be a P-by-3 matrix.", X, single (map(:, 1:2)));
%! check_error ("Tintora:palmapper:invalidMapType", "CMAP must be double.", X, single (map));
%! check_error ("Tintora:palmapper:invalidMapType", "CMAP must be double.", X, uint8 (255 * map));
%! check_error ("Tintora:palmapper:sparseMap", "CMAP must not be sparse.", X, sparse (map));
%! check_error ("Tintora:palmapper:emptyMap", "CMAP must have at least one row.", X, zeros (0, 3));
% More than one result requested: refused before any work, also through a
% cs-list or a struct array, where Octave would store an undefined value.
%!error id=Tintora:palmapper:wrongNumOutputs [a, b] = ext_palmapper (1, [1 1 1])
%!error id=Tintora:palmapper:wrongNumOutputs [c{1:3}] = ext_palmapper (1, [1 1 1])
%!error id=Tintora:palmapper:wrongNumOutputs [s(1:2).f] = ext_palmapper (1, [1 1 1])
