"""The extension module of the Python package, built by the project's CMake (see pyproject.toml).

Only what the module needs is built, as Release, with one job per core (CMAKE_BUILD_PARALLEL_LEVEL
or build_ext's --parallel choose another number), for the Python that runs this build: the one
of the virtual environment pip installs into."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent

try:
    import wheel  # noqa: F401  setuptools builds the wheel with it
except ImportError:
    sys.exit("karvelt: %s has no package 'wheel', which pip install --no-build-isolation takes "
             "from the environment's Python: make the environment with Debian's python3 "
             "(/usr/bin/python3 -m venv --system-site-packages v, with python3-wheel and "
             "python3-numpy installed), or install wheel into it." % sys.executable)


def version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(karvelt VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Builds the target karvelt_python in a CMake build folder under setuptools' build_temp."""

    def build_extension(self, ext):
        cmake = os.environ.get("CMAKE", "cmake")
        if not shutil.which(cmake):
            sys.exit("karvelt: CMake (3.25 or later) is needed to build the module; "
                     "scripts/install-deps installs it.")
        folder = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [cmake, "-S", str(ROOT), "-B", str(folder), "-DCMAKE_BUILD_TYPE=Release",
                     "-DKARVELT_TESTS=OFF", "-DKARVELT_BENCH=OFF", "-DKARVELT_DESKTOP=OFF",
                     "-DKARVELT_R=OFF", "-DKARVELT_PYTHON=ON",
                     # pybind11's link-time optimisation of the bindings alone gains nothing
                     # and has the linker warn that it runs serially.
                     "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF",
                     "-DPython_EXECUTABLE=" + sys.executable]
        # The generator of a folder is fixed at its first configure.
        if shutil.which("ninja") and not (folder / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or self.parallel or os.cpu_count() or 2
        subprocess.run(configure, check=True)
        subprocess.run([cmake, "--build", str(folder), "--target", "karvelt_python",
                        "-j", str(jobs)], check=True)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        built = folder / "python" / "karvelt" / ("_karvelt" + suffix)
        if not built.exists():
            sys.exit("karvelt: CMake built no %s: are pybind11-dev and python3-dev installed?"
                     % built)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    # Here rather than in pyproject.toml, where setuptools 66 (Debian 12's) calls them beta.
    package_dir={"": "python"},
    packages=["karvelt"],
    package_data={"karvelt": ["py.typed", "*.pyi"]},
    zip_safe=False,
    ext_modules=[Extension("karvelt._karvelt", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Beside the project's own build/ folder, never in it.
    options={"build": {"build_base": "build-python"},
             "egg_info": {"egg_base": "build-python"}},
)
