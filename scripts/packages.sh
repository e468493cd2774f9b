# shellcheck shell=bash disable=SC2034 # sets variables for the scripts that source it
# Sourced by the set-up scripts: installs the Debian packages they need.
# Installs as root or through sudo; otherwise prints the apt-get line and stops.

# What building the demo and showing it (also under Xvfb) needs:
# scripts/run-demo.sh installs these.
BEAM_DEMO_PACKAGES=(
	build-essential cmake pkg-config
	libirrlicht-dev libx11-dev libgl-dev libgl1-mesa-dri
	xvfb x11-utils xdotool imagemagick procps
)
# Everything the tests, the style checks and the measurements need as well:
# scripts/run-tests.sh and CI install these.
BEAM_PACKAGES=(
	"${BEAM_DEMO_PACKAGES[@]}"
	libgtest-dev libgmock-dev libbenchmark-dev xauth clang
	clang-format clang-tidy shellcheck valgrind
	libclang-rt-14-dev
)

beam_missing_packages() {
	local p missing=()
	for p in "$@"; do
		dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
	done
	echo "${missing[@]}"
}

# beam_install_packages [PACKAGE...]: installs what is missing of the
# packages named (default: BEAM_PACKAGES, everything).
beam_install_packages() {
	local missing
	[ $# -gt 0 ] || set -- "${BEAM_PACKAGES[@]}"
	missing=$(beam_missing_packages "$@")
	[ -n "$missing" ] || return 0
	local sudo=()
	if [ "$(id -u)" -ne 0 ]; then
		if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
			sudo=(sudo)
		else
			echo "Missing Debian packages. Install them with:" >&2
			echo "  sudo apt-get install -y $missing" >&2
			exit 1
		fi
	fi
	echo "Installing: $missing"
	"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
	# shellcheck disable=SC2086
	"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}
