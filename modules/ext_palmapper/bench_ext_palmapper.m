% ext_palmapper's cases for bench/octave_bench.m: mapping 4000^2 index images
% against the indexing an Octave user would write.
function bench_ext_palmapper (kit)
  side = 4000; P = 256;
  map = rand (P, 3);
  lut = uint8 (floor (map * 255 + 0.5));
  Xd = floor (rand (side) * P) + 1;
  image_result = @() zeros (side, side, 3, "uint8");
  kit.row ("ext_palmapper(X double) vs reshape(lut(X,:),[M N 3]), 4000^2, P = 256",
           @() ext_palmapper (Xd, map), @() reshape (lut(Xd,:), [side side 3]),
           @() kit.host_bound (image_result, Xd, map), 1.0, ">=");
  clear Xd;
  X8 = uint8 (floor (rand (side) * P));
  image_bound = @() kit.host_bound (image_result, X8, map);
  kit.row ("ext_palmapper(X uint8) vs lut(double(X)+1,:), 4000^2, P = 256",
           @() ext_palmapper (X8, map), @() lut(double (X8) + 1, :), image_bound, 5, ">=");
  kit.row ("ext_palmapper(X uint8) vs uint8(ind2rgb(X,map)*255), 4000^2, P = 256",
           @() ext_palmapper (X8, map), @() uint8 (ind2rgb (X8, map) * 255), image_bound, 25, ">=");
endfunction
