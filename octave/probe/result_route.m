## Prints the compiler definitions that tell the Octave adapter whether this
## Octave keeps a MEX file's results as made (1) or copies them on return
## (0), full double, uint8 and sparse ones apart (Octave 11.3 keeps doubles
## but copies uint8 arrays), and how it treats a complex sparse result that
## a module file for the interleaved-complex interface creates: whether it
## gives it room for every value (FILLS; Octave 7.3 does not, and filling it
## corrupts Octave's heap) and, where it does, whether it keeps it as made.
## E.g.
##   -DTINTORA_OCTAVE_KEEPS_FULL=1 -DTINTORA_OCTAVE_KEEPS_UINT8=0 -DTINTORA_OCTAVE_KEEPS_SPARSE=1
##   -DTINTORA_OCTAVE_FILLS_COMPLEX_SPARSE=1 -DTINTORA_OCTAVE_KEEPS_COMPLEX_SPARSE=1
## (on one line). Run with the compiled probes result_route_probe.mex and
## complex_route_probe.mex on the path.
function result_route ()
  [fills, kept] = complex_route ();
  printf ("-DTINTORA_OCTAVE_KEEPS_FULL=%d -DTINTORA_OCTAVE_KEEPS_UINT8=%d -DTINTORA_OCTAVE_KEEPS_SPARSE=%d -DTINTORA_OCTAVE_FILLS_COMPLEX_SPARSE=%d -DTINTORA_OCTAVE_KEEPS_COMPLEX_SPARSE=%d\n",
          keeps ("full"), keeps ("uint8"), keeps ("sparse"), fills, kept);
endfunction

function kept = keeps (kind)
  [made, made_at] = result_route_probe (kind);
  kept = result_route_probe (made) == made_at;
endfunction

## It fills when there is room for every value and the result comes back
## with the values the probe wrote (entry i of its one column is i - i*1i);
## only then is it made and asked whether it was kept.
function [fills, kept] = complex_route ()
  fills = complex_route_probe ("fills");
  kept = false;
  if (fills)
    [made, made_at] = complex_route_probe ("make");
    n = rows (made);
    fills = isequal (made, sparse (1:n, 1, complex (1:n, -(1:n)), n, 1));
    kept = fills && complex_route_probe (made) == made_at;
  endif
endfunction
