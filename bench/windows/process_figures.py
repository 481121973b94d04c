"""What /proc tells of one Wine process: its working set (the numbers Wine's
GetProcessMemoryInfo reports are VmHWM and VmRSS), PSS, private memory, and
the processor time of all its threads."""
import os


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def rollup_kib(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                values[parts[0].rstrip(":")] = int(parts[1])
    return values


def cpu_ms(pid):
    """User and system time so far, in milliseconds (clock-tick resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def process_figures(pid):
    rollup = rollup_kib(pid)
    return {"cpu": cpu_ms(pid), "peak_ws": status_kib(pid, "VmHWM") / 1024, "ws": status_kib(pid, "VmRSS") / 1024,
            "pss": rollup.get("Pss", 0) / 1024,
            "private": (rollup.get("Private_Clean", 0) + rollup.get("Private_Dirty", 0)) / 1024}
