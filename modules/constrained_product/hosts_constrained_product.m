## constrained_product's calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m): quadratic programs' W and constraints
## B, R from the kit's scalar Cholesky factorization, two exact vectors each.
function calls = hosts_constrained_product (kit)
  calls = cell (0, 2);
  for name = {"QAFIRO", "DUAL1", "CVXQP1_S", "QSHARE1B"}
    W = tril (kit.mtx (["qp/" name{1} "_W.mtx"]));
    B = kit.mtx (["qp/" name{1} "_B.mtx"]);
    R = kit.scalar_cholesky (B);
    n = rows (W);
    calls(end + 1, :) = {["constrained_product " name{1} " x1"], constrained_product(kit.exact_vector (n, 1), W, B, R)};
    calls(end + 1, :) = {["constrained_product " name{1} " x3"], constrained_product(kit.exact_vector (n, 3), W, B, R)};
  endfor
endfunction
