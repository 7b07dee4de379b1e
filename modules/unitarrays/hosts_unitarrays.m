## unitarrays's calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m): a few size and class forms.
function calls = hosts_unitarrays (kit)
  calls = cell (0, 2);
  for args = {{3}, {2, 5}, {[4 1 3]}, {0, 7}, {2, 3, "single"}}
    calls(end + 1, :) = {["unitarrays " kit.disp_args(args{1})], unitarrays(args{1}{:})};
  endfor
endfunction
