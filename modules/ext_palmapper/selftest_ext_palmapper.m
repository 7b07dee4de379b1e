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
problems = expect_error(problems, 'a 3-by-P map', @() ext_palmapper([1 2], map'), ...
                        'Tintora:palmapper:invalidMapSize', 'CMAP must be a P-by-3 matrix.');
end
