% One step of the package test: install, check or uninstall (the argument).
% Paths come from the environment (run_package_test.cmake sets them). Every
% step points pkg at the scratch prefix and package lists first, so nothing
% outside the work folder is read or written. Installing and uninstalling
% say -local: run as root, pkg would otherwise keep its records in the global
% list, whatever the prefix.
1;

function use_scratch_prefix (work_dir)
  prefix = fullfile (work_dir, "prefix");
  if (! exist (prefix, "dir"))
    mkdir (prefix);
  endif
  pkg ("prefix", prefix, prefix);
  pkg ("local_list", fullfile (work_dir, "local_packages"));
  pkg ("global_list", fullfile (work_dir, "global_packages"));
endfunction

function check_functions (names, work_dir)
  % Each module of the list runs the package's module file, beside its help
  % file, whose tests (calls against Octave's built-ins among them) pass.
  package_dir = pkg ("list"){1}.dir;
  for i = 1:numel (names)
    name = names{i};
    where = which (name);
    [folder, ~, ext] = fileparts (where);
    assert (strcmp (folder, package_dir) && strcmp (ext, ".mex"), ...
            "which %s: %s is no module file of the package in %s", name, where, package_dir);
    assert (exist (fullfile (folder, [name ".m"]), "file") == 2, ...
            "%s: no help file beside %s", name, where);
    assert (exist (name) == 3, "%s: not run as a module file", name);
    text = evalc (sprintf ("help %s", name));
    assert (! isempty (strfind (text, [upper(name) "  "])), "help %s printed: %s", name, text);
    [passed, total, ~, ~, skipped, runtime_skipped] = test (name, "quiet", stdout);
    printf ("test %s: %d of %d passed, %d skipped\n", name, passed, total, skipped + runtime_skipped);
    assert (total > 0 && passed == total, "test %s failed", name);
    assert (skipped + runtime_skipped == 0, "test %s skipped tests: the package lacks their data", name);
  endfor
  % The contents listing names the package's version and every module.
  desc = pkg ("describe", "tintora"){1};
  contents = evalc ("help Contents");
  assert (! isempty (strfind (contents, ["Version " desc.version])), ...
          "help Contents does not give version %s:\n%s", desc.version, contents);
  for i = 1:numel (names)
    assert (! isempty (regexp (contents, ["\\s" names{i} "\\s+- "], "once")), ...
            "help Contents does not list %s:\n%s", names{i}, contents);
  endfor
  % The self-test users run passes on the package's module files.
  tintora_selftest ();
  % The demo runs on the data shipped in the package and writes its image
  % into the work folder, not the package's.
  tintora_demo ([], fullfile (work_dir, "demo"));
  assert (exist (fullfile (work_dir, "demo", "colour_maps.png"), "file") == 2);
endfunction

function check_results (results_dir, results_test)
  % How results come back, users' own zeros, spalloc and builtin included,
  % with the package's module files.
  if (isempty (results_test))
    return;
  end
  addpath (results_dir);
  [passed, total] = test (results_test, "quiet", stdout);
  printf ("%s: %d of %d passed\n", results_test, passed, total);
  assert (total > 0 && passed == total, "%s failed", results_test);
endfunction

function write_hashes (out_file)
  % The fixed real-data calls, on the package's module files and data.
  if (isempty (out_file))
    return;
  end
  package_dir = pkg ("list"){1}.dir;
  addpath (getenv ("TINTORA_PKG_HASH_SCRIPT_DIR"));
  real_data_hashes (package_dir, fullfile (package_dir, "testdata"), out_file);
endfunction

args = argv ();
step = args{end};
work_dir = getenv ("TINTORA_PKG_WORK_DIR");
use_scratch_prefix (work_dir);
switch (step)
  case "install"
    pkg ("install", "-local", getenv ("TINTORA_PKG_TARBALL"));
    list = pkg ("list");
    assert (numel (list) == 1 && strcmp (list{1}.name, "tintora"), "pkg list after install");
  case "check"
    pkg ("load", "tintora");
    check_functions (strsplit (getenv ("TINTORA_PKG_FUNCTIONS"), ","), work_dir);
    check_results (getenv ("TINTORA_PKG_RESULTS_DIR"), getenv ("TINTORA_PKG_RESULTS_TEST"));
    write_hashes (getenv ("TINTORA_PKG_HASHES"));
  case "uninstall"
    install_dir = pkg ("list"){1}.dir;
    pkg ("uninstall", "-local", "tintora");
    assert (isempty (pkg ("list")), "pkg list after uninstall");
    assert (! exist (install_dir, "dir"), "%s is still there", install_dir);
  otherwise
    error ("unknown step %s", step);
endswitch
