## Independent calls spread over the worker processes of Octave's parallel
## package: `jobs` jobs of bench/octave_scaling_job.m (each builds its own
## matrix of order n and runs `products` products), run by cellfun in this
## process and by parcellfun with each number of processes in `procs`.
## Prints, per run, the best of `repeats` times, the speed-up over cellfun,
## the identical results, and the machine's load (the 1-minute load average
## before the run, from /proc/loadavg). Then the time to ship one such
## matrix to a worker against building it there.
##
##   octave-cli --eval "addpath('bench'); octave_scaling('build/octave')"
##   octave_scaling (module_dir, jobs, n, procs, repeats, products)
function octave_scaling (module_dir, jobs = 40, n = 1e6, procs = [1 2 4], repeats = 2, products = 50)
  pkg load parallel
  addpath (module_dir);
  addpath (fileparts (mfilename ("fullpath")));
  shifts = num2cell ((1:jobs) / jobs);
  job = @(s) octave_scaling_job (s, n, products);
  printf ("%d jobs, order %d, %d products each; %d cores; %s\n", jobs, n, products, nproc (), version ());
  printf ("| processes | seconds | speed-up | same bits | load before |\n|---|---|---|---|---|\n");
  [serial, load, reference] = best_time (@() cellfun (job, shifts), repeats);
  printf ("| cellfun | %.2f | 1.00 | - | %s |\n", serial, load);
  for p = procs
    [t, load, lambdas] = best_time (@() parcellfun (p, job, shifts, "VerboseLevel", 0), repeats);
    same = isequal (typecast (lambdas, "uint64"), typecast (reference, "uint64"));
    printf ("| %d | %.2f | %.2f | %s | %s |\n", p, t, serial / t, ifelse_text (same), load);
  endfor
  shipping (n);
endfunction

## The best of `repeats` runs of f, the load average before them and f's result.
function [best, load, result] = best_time (f, repeats)
  load = strtok (fileread ("/proc/loadavg"));
  best = Inf;
  for r = 1:repeats
    t0 = tic ();
    result = f ();
    best = min (best, toc (t0));
  endfor
endfunction

function text = ifelse_text (yes)
  text = "no";
  if (yes)
    text = "yes";
  endif
endfunction

## Shipping the matrix to one worker against building it there from its
## triplets.
function shipping (n)
  build = @(m) sparse ([1:m, 2:m], [1:m, 1:m-1], [2 * ones(1, m), -ones(1, m - 1)], m, m);
  W = build (n);
  mib = (16 * nnz (W) + 8 * (n + 1)) / 2^20;
  t0 = tic ();
  parcellfun (1, @nnz, {W}, "VerboseLevel", 0);
  shipped = toc (t0);
  t0 = tic ();
  parcellfun (1, @(m) nnz (build (m)), {n}, "VerboseLevel", 0);
  built = toc (t0);
  printf ("shipping the %.0f MiB matrix to a worker: %.2f s (%.1f MiB/s); building it there: %.2f s\n", ...
          mib, shipped, mib / shipped, built);
endfunction
