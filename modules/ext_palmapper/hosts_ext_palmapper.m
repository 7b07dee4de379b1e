## ext_palmapper's calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m): indexed test images with their own
## palettes (uint8 and one-based double indices) and with published maps.
function calls = hosts_ext_palmapper (kit)
  calls = cell (0, 2);
  maps = {"octave_gray_256", "mpl_viridis", "mpl_magma", "octave_jet_10", "octave_lines_7"};
  for image = {"smile", "objects", "PyBanner048", "octave_default_img"}
    folder = fullfile (kit.testdata_dir, "images");
    X = kit.read_pgm (fullfile (folder, [image{1} ".index.pgm"]));
    palette = dlmread (fullfile (folder, [image{1} ".palette.csv"]));
    calls(end + 1, :) = {["ext_palmapper " image{1} " uint8"], ext_palmapper(X, palette)};
    calls(end + 1, :) = {["ext_palmapper " image{1} " double"], ext_palmapper(double (X) + 1, palette)};
    for m = maps
      cmap = dlmread (fullfile (kit.testdata_dir, "colormaps", [m{1} ".csv"]));
      calls(end + 1, :) = {["ext_palmapper " image{1} " " m{1}], ext_palmapper(X, cmap)};
    endfor
  endfor
endfunction
