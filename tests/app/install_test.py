# SPDX-License-Identifier: MIT
"""scripts/install as a user runs it, with HOME and XDG_DATA_HOME in a temporary folder: the
program's folder it lays out, the desktop registration it writes (checked by the freedesktop.org
validators), a reinstall over a user's own workbooks, and the uninstall, which takes back what it
installed and nothing of the user's."""

import argparse
import os
import struct
import subprocess
import tempfile

from desktop_entry import exec_arguments, read_entry
from end_to_end_x11 import Failure, need, run_checks

APP_ID = "io.github.parvane.Parvane"
ICON_SIZES = [16, 32, 48, 256]
ENTRY_KEYS = {
    "Type": "Application",
    "Name": "Parvane",
    "Icon": APP_ID,
    "Categories": "Office;Finance;",
    "Terminal": "false",
}
USER_FILES = ["Salaries.xlsx", "Inflation_CPI.xls", os.path.join("Output", "data.xls")]

# (what the case shows, the folder given to the script or None for the default, whether
# XDG_DATA_HOME is set)
CASES = [
    ("the default folder and data home", None, False),
    ("a folder with a space, XDG_DATA_HOME honoured", "Parvane program", True),
    ("a folder with every character the Exec rules reserve", "it's 100% \"odd\" $HOME `x` & (one); <two> #3 ~ * ? |", True),
]


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--script", required=True, help="scripts/install")
    parser.add_argument("--build", required=True, help="the build folder to install from")
    return parser.parse_args()


class User:
    """A user of their own: a home and a data home under `root`, and the script run as them."""

    def __init__(self, arguments, root, folder_name, with_data_home):
        self.arguments = arguments
        self.home = os.path.join(root, "home")
        os.makedirs(self.home)
        self.env = dict(os.environ, HOME=self.home, PARVANE_BUILD_DIR=arguments.build)
        if with_data_home:
            self.data_home = os.path.join(root, "data home")
            self.env["XDG_DATA_HOME"] = self.data_home
        else:
            self.data_home = os.path.join(self.home, ".local", "share")
            self.env.pop("XDG_DATA_HOME", None)
        self.folder_argument = [] if folder_name is None else [os.path.join(root, folder_name)]
        self.folder = os.path.join(self.home, "Parvane") if folder_name is None else os.path.join(root, folder_name)
        self.desktop_file = os.path.join(self.data_home, "applications", f"{APP_ID}.desktop")
        self.metainfo_file = os.path.join(self.data_home, "metainfo", f"{APP_ID}.metainfo.xml")
        self.icon_files = {size: os.path.join(self.data_home, "icons", "hicolor", f"{size}x{size}", "apps", f"{APP_ID}.png")
                           for size in ICON_SIZES}

    def run(self, *options, folder=None):
        folder_argument = self.folder_argument if folder is None else [folder]
        # From a folder of its own, as a user runs it from wherever they are.
        result = subprocess.run([self.arguments.script, *options, *folder_argument], cwd=self.home, env=self.env,
                                capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise Failure(f"scripts/install {' '.join(options)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
        return result.stdout

    def registered(self):
        return [self.desktop_file, self.metainfo_file, *self.icon_files.values()]


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def has_rpath(program):
    dynamic = subprocess.run([need("readelf"), "-d", program], capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in dynamic.splitlines() if "(RPATH)" in line or "(RUNPATH)" in line]


def check_program_folder(user):
    program = os.path.join(user.folder, "Parvane")
    if not os.access(program, os.X_OK):
        raise Failure(f"no executable Parvane in {user.folder}: {sorted(os.listdir(user.folder))}")
    if has_rpath(program):
        raise Failure(f"the installed program carries an RPATH: {has_rpath(program)}")
    for name in ["Salaries.xlsx", "Inflation_CPI.xls", os.path.join("Icon", "Iconsmind-Outline-Coins.ico")]:
        if not os.path.getsize(os.path.join(user.folder, name)):
            raise Failure(f"{name} in the program's folder is empty")
    if os.listdir(os.path.join(user.folder, "Output")):
        raise Failure(f"a fresh install's Output/ is not empty: {os.listdir(os.path.join(user.folder, 'Output'))}")


def validate(*command):
    result = subprocess.run(list(command), capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure(f"{' '.join(command)} rejects the file ({result.returncode}):\n{result.stdout}{result.stderr}")


def check_registration(user):
    validate(need("desktop-file-validate"), user.desktop_file)
    validate(need("appstreamcli"), "validate", "--no-net", user.metainfo_file)
    entry = read_entry(user.desktop_file)
    for key, value in ENTRY_KEYS.items():
        if entry.get(key) != value:
            raise Failure(f"the menu entry's {key} is {entry.get(key)!r}, expected {value!r}")
    for key in ["GenericName", "Comment"]:
        if not entry.get(key):
            raise Failure(f"the menu entry has no {key}")
    started = exec_arguments(entry["Exec"])
    if started != [os.path.join(user.folder, "Parvane")]:
        raise Failure(f"the menu entry's Exec={entry['Exec']} starts {started}, not the installed program")
    for size, path in user.icon_files.items():
        if not os.path.exists(path) or png_size(path) != (size, size):
            raise Failure(f"the hicolor icon {path} is missing or not {size}x{size} px")
    if user.data_home != os.path.join(user.home, ".local", "share") and os.path.exists(os.path.join(user.home, ".local")):
        raise Failure("with XDG_DATA_HOME set the script still wrote into ~/.local")


def write_user_files(folder):
    for name in USER_FILES:
        with open(os.path.join(folder, name), "wb") as file:
            file.write(f"the user's own {name}".encode())


def check_user_files(folder, when):
    for name in USER_FILES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            raise Failure(f"{when}, the user's {name} is gone")
        with open(path, "rb") as file:
            if file.read() != f"the user's own {name}".encode():
                raise Failure(f"{when}, the user's {name} was overwritten")


def check_uninstalled(user, output):
    left = [path for path in user.registered() if os.path.exists(path)]
    if left:
        raise Failure(f"the uninstall left registered files behind: {left}")
    for name in ["Parvane", "Icon"]:
        if os.path.exists(os.path.join(user.folder, name)):
            raise Failure(f"the uninstall left {name} in the program's folder")
    check_user_files(user.folder, "after the uninstall")
    if "kept" not in output or os.path.join(user.folder, "Output") not in output:
        raise Failure(f"the uninstall does not say it kept the workbooks and Output/: {output}")


def check_case(arguments, root, name, folder_name, with_data_home):
    user = User(arguments, root, folder_name, with_data_home)
    user.run()
    check_program_folder(user)
    check_registration(user)
    # A user's own workbooks and report survive an update, and so does the registration.
    write_user_files(user.folder)
    user.run()
    check_user_files(user.folder, "after a reinstall")
    check_registration(user)
    check_uninstalled(user, user.run("--uninstall"))
    print(f"install: {name}: installed, validated, reinstalled and uninstalled")


def check_uninstall_keeps_another_folders_entry(arguments, root):
    """The menu entry belongs to the folder installed last: uninstalling an earlier folder takes
    its program away but leaves the entry that starts the other one."""
    user = User(arguments, root, "first", True)
    second = os.path.join(root, "second")
    user.run()
    user.run(folder=second)
    user.run("--uninstall")
    if os.path.exists(os.path.join(user.folder, "Parvane")):
        raise Failure("uninstalling the first folder left its program")
    if not all(os.path.exists(path) for path in user.registered()):
        raise Failure("uninstalling the first folder removed the registration of the second")
    if exec_arguments(read_entry(user.desktop_file)["Exec"]) != [os.path.join(second, "Parvane")]:
        raise Failure("the menu entry no longer starts the second folder's program")
    print("install: uninstalling one folder keeps the entry of the folder installed after it")


def check_refuses_a_backslash(arguments, root):
    """A folder that cannot be installed into is refused before anything is written."""
    user = User(arguments, root, "back\\slash", True)
    result = subprocess.run([arguments.script, user.folder], cwd=user.home, env=user.env, capture_output=True, text=True,
                            timeout=600)
    if result.returncode == 0 or "backslash" not in result.stderr:
        raise Failure(f"a folder with a backslash was not refused: {result.returncode} {result.stdout}{result.stderr}")
    written = [path for path in [user.folder, os.path.join(root, "back"), *user.registered()] if os.path.exists(path)]
    if written:
        raise Failure(f"the refused install still wrote {written}")
    print("install: a folder with a backslash is refused before anything is written")


def main():
    arguments = parse_arguments()
    arguments.script = os.path.abspath(arguments.script)
    arguments.build = os.path.abspath(arguments.build)
    for name, folder_name, with_data_home in CASES:
        with tempfile.TemporaryDirectory(prefix="parvane-install-") as root:
            check_case(arguments, root, name, folder_name, with_data_home)
    with tempfile.TemporaryDirectory(prefix="parvane-install-") as root:
        check_uninstall_keeps_another_folders_entry(arguments, root)
    with tempfile.TemporaryDirectory(prefix="parvane-install-") as root:
        check_refuses_a_backslash(arguments, root)


if __name__ == "__main__":
    run_checks(main)
