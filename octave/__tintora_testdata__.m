function out = __tintora_testdata__ (what, name, folder)
% Internal helper of the tests and the demo; not a user function.
%
% __tintora_testdata__ ("dir") is the folder of the third-party test data,
% or "" when there is none: $TINTORA_TESTDATA_DIR when set, else the first
% folder named testdata holding a SHA256SUMS, looking beside this file and
% then in each folder above it (a build folder sits inside the repository,
% the package carries the demo's files beside its functions).
%
% __tintora_testdata__ ("mtx", NAME) reads the Matrix Market coordinate
% file NAME of that folder (e.g. "sym/bcsstk01.mtx"), real or complex, as
% a sparse matrix holding exactly the stored entries;
% __tintora_testdata__ ("mtx", NAME, FOLDER) reads it from FOLDER instead.
  switch (what)
    case "dir"
      out = testdata_dir ();
    case "mtx"
      if (nargin < 3)
        folder = testdata_dir ();
      endif
      out = read_mtx (fullfile (folder, name));
    otherwise
      error ("__tintora_testdata__: unknown request '%s'", what);
  endswitch
endfunction

function d = testdata_dir ()
  d = getenv ("TINTORA_TESTDATA_DIR");
  folder = fileparts (mfilename ("fullpath"));
  while (isempty (d))
    if (exist (fullfile (folder, "testdata", "SHA256SUMS"), "file"))
      d = fullfile (folder, "testdata");
    endif
    parent = fileparts (folder);
    if (strcmp (parent, folder))
      break;
    endif
    folder = parent;
  endwhile
endfunction

function A = read_mtx (file)
  fid = fopen (file, "r");
  if (fid < 0)
    error ("__tintora_testdata__: cannot open %s", file);
  endif
  header = fgetl (fid);
  line = fgetl (fid);
  while (line(1) == "%")
    line = fgetl (fid);
  endwhile
  dims = sscanf (line, "%d");
  is_complex = ! isempty (strfind (header, "complex"));
  t = fscanf (fid, "%f", [3 + is_complex, Inf]);
  fclose (fid);
  values = t(3,:);
  if (is_complex)
    values = complex (t(3,:), t(4,:));
  endif
  A = sparse (t(1,:), t(2,:), values, dims(1), dims(2));
endfunction
