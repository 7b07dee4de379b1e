## rowcol_rescale's calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m): square, rectangular and complex test
## matrices scaled on both sides and on each side alone.
function calls = hosts_rowcol_rescale (kit)
  calls = cell (0, 2);
  for name = {"unsym/west0067.mtx", "unsym/fs_183_1.mtx", "unsym/west0479.mtx", ...
              "rect/lp_afiro.mtx", "rect/ash219.mtx", "rect/illc1033.mtx", ...
              "complex/qc324.mtx", "complex/young1c.mtx", "complex/mhd1280b.mtx"}
    S = kit.mtx (name{1});
    d1 = kit.exact_vector (rows (S), 5);
    d2 = kit.exact_vector (columns (S), 7);
    calls(end + 1, :) = {["rowcol_rescale " name{1} " d1 d2"], rowcol_rescale(S, d1, d2)};
    calls(end + 1, :) = {["rowcol_rescale " name{1} " d1"], rowcol_rescale(S, d1, [])};
    calls(end + 1, :) = {["rowcol_rescale " name{1} " d2"], rowcol_rescale(S, [], d2)};
  endfor
endfunction
