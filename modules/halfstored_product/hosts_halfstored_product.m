## halfstored_product's calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m): symmetric test matrices, two exact
## vectors each.
function calls = hosts_halfstored_product (kit)
  calls = cell (0, 2);
  for name = {"sym/LF10.mtx", "sym/bcsstk01.mtx", "sym/bcsstk02.mtx", "sym/mesh1e1.mtx", ...
              "sym/494_bus.mtx", "sym/Trefethen_500.mtx", "sym/gr_30_30.mtx"}
    W = tril (kit.mtx (name{1}));
    n = rows (W);
    calls(end + 1, :) = {["halfstored_product " name{1} " x1"], halfstored_product(kit.exact_vector (n, 1), W)};
    calls(end + 1, :) = {["halfstored_product " name{1} " x2"], halfstored_product(kit.exact_vector (n, 2), W)};
  endfor
endfunction
