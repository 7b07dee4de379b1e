% ext_palmapper's part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file.
function problems = selftest_ext_palmapper()
problems = {};
% Red, green, blue and grey 0.5 (FLOOR(255*0.5 + 0.5) = 128); double indices
% count from 1, uint8 ones from 0.
map = [1 0 0; 0 1 0; 0 0 1; 0.5 0.5 0.5];
rgb = uint8(cat(3, [255 0 0; 128 255 0], [0 255 0; 128 0 255], [0 0 255; 128 0 0]));
problems = expect(problems, 'double indices', ext_palmapper([1 2 3; 4 1 2], map), rgb);
problems = expect(problems, 'uint8 indices', ext_palmapper(uint8([0 1 2; 3 0 1]), map), rgb);
% Indices clamp: -Inf, NaN and values below 1 take the first colour, values
% above P the last; others round half up (1.49 to 1, 1.5 to 2, 2.5 to 3).
grey = [0 0 0; 0.5 0.5 0.5; 1 1 1];
problems = expect(problems, 'index clamping and rounding', ...
                  ext_palmapper([-Inf 0.5 1.49 1.5 2.5 NaN 9], grey), ...
                  repmat(uint8([0 0 0 128 255 0 255]), [1 1 3]));
% Intensities: FLOOR(255*v + 0.5), below 0 to 0, above 1 to 255.
v = [0.498; 0.5; -0.1; 1.2];
problems = expect(problems, 'intensity rule', ext_palmapper(1:4, [v v v]), repmat(uint8([127 128 0 255]), [1 1 3]));
% Larger images, for every path of the mapping: tables of 1 to 300 colours
% (looked up by 16-colour slices up to 64 colours, through one packed table
% up to 256, through the tables themselves beyond), uint8, uint16 and
% double indices in and out of range, intensities in and out of [0, 1];
% 97-by-103 pixels (blocks of 1024, loops of 32, 16, 8 and 4, each with a
% tail), and one image of 317-by-331 = 104927 pixels.
shaped = @(indices, rows) reshape(indices, rows, []);
for colours = [1 16 17 33 49 64 65 256 257 300]
  table = colour_table(colours, colours);
  problems = expect_mapped(problems, shaped(uint8(pattern(97 * 103, min(colours + 8, 256), colours)), 97), table);
  problems = expect_mapped(problems, shaped(uint16(pattern(97 * 103, colours + 300, colours)), 97), table);
  problems = expect_mapped(problems, shaped(double_indices(97 * 103, colours), 97), table);
end
problems = expect_mapped(problems, shaped(uint16(pattern(317 * 331, 600, 1)), 317), colour_table(257, 1));
problems = expect_mapped(problems, shaped(double_indices(317 * 331, 64), 317), colour_table(64, 2));
problems = expect_error(problems, 'a 3-by-P map', @() ext_palmapper([1 2], map'), ...
                        'Tintora:palmapper:invalidMapSize', 'CMAP must be a P-by-3 matrix.');
end

% A colours-by-3 table of intensities from -20/256 to 280/256, one NaN.
function map = colour_table(colours, seed)
map = reshape(pattern(3 * colours, 300, seed) - 20, colours, 3) / 256;
map(end, 2) = NaN;
end

% count double indices for a table of colours: halves from -2 to colours + 2
% (the halves round up), and NaN, -Inf and Inf.
function X = double_indices(count, colours)
X = (pattern(count, 2 * colours + 9, colours) - 4) / 2;
X(7:101:end) = NaN;
X(11:211:end) = -Inf;
X(13:307:end) = Inf;
end

% Problems so far, and one more unless ext_palmapper(X, map) gives the
% image the rules define, worked out here with the host's own operations:
% intensity v becomes FLOOR(v*255 + 0.5), 0 for NaN and below 0, 255 above
% 1; a double index x selects colour FLOOR(x + 0.5), colour 1 for NaN and
% below 1, the last colour above it; an integer index k colour k + 1, the
% last from there on.
function problems = expect_mapped(problems, X, map)
colours = size(map, 1);
bytes = floor(map * 255 + 0.5);
bytes(isnan(map) | map < 0) = 0;
bytes(map > 1) = 255;
if isa(X, 'double')
  k = floor(X + 0.5);
  k(isnan(X) | X < 1) = 1;
  k(X > colours) = colours;
else
  k = min(double(X) + 1, colours);
end
rgb = uint8(cat(3, reshape(bytes(k, 1), size(X)), reshape(bytes(k, 2), size(X)), reshape(bytes(k, 3), size(X))));
problems = expect(problems, sprintf('%s %d-by-%d image, %d colours', class(X), size(X, 1), size(X, 2), colours), ...
                  ext_palmapper(X, map), rgb);
end
