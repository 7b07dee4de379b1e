% ext_palmapper's part of tintora_demo (octave/tintora_demo.m.in): a GIF banner
% through its own palette against ind2rgb, and a grey image through five
% colour maps side by side, both written as PNG pictures into OUT_DIR.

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
demo_ext_palmapper_colour_maps(testdata_dir, out_dir);
end

% A grey indexed image through its own palette and four colour maps, side
% by side: each panel is one ext_palmapper call on the image's grey levels,
% enlarged by repeating indices so the pixels stay sharp.
function demo_ext_palmapper_colour_maps(testdata_dir, out_dir)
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
