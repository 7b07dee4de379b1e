## One job of bench/octave_scaling.m, as a parameter sweep has them: the
## lower half of the 1-D Laplacian of order n shifted by s, built where the
## job runs from its [i, j, v] triplets, and `products` steps of the power
## iteration with halfstored_product. Returns the last Rayleigh quotient (a
## few bytes travel back, whatever n).
function lambda = octave_scaling_job (s, n, products)
  W = laplacian_lower_half (n, 2 + s);
  x = cos ((1:n).' * (1 + s));
  for k = 1:products
    y = halfstored_product (x, W);
    lambda = (x.' * y) / (x.' * x);
    x = y / norm (y);
  endfor
endfunction

function W = laplacian_lower_half (n, diagonal)
  W = sparse ([1:n, 2:n], [1:n, 1:n-1], [diagonal * ones(1, n), -ones(1, n - 1)], n, n);
endfunction
