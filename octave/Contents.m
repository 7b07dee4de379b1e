% Tintora: sparse symmetric products, rescaling and indexed images as MEX files.
%
% Sparse symmetric products (W given by its lower half, TRIL of the matrix)
%   halfstored_product  - Symmetric sparse product y = W*x from the lower half of W.
%   constrained_product - Projected symmetric product y = P*W*P*x.
%
% Sparse matrices
%   rowcol_rescale      - Row and column scaling diag(d1)*S*diag(d2), keeping S's structure.
%
% Images
%   ext_palmapper       - Indexed image and colour map to an 8-bit RGB image.
%
% Arrays
%   unitarrays          - One array of ones per requested result.
%
% Each function is a module file beside its help file <name>.m (<name>.mex
% in Octave, <name>.mexa64 in MATLAB on Linux); the host runs the module
% file. In Octave, test halfstored_product etc. runs a help file's tests.
