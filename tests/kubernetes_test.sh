#!/usr/bin/env bash
# kubernetes_test.sh: parses the Indexed Job manifest of contrib/kubernetes and checks that it
# runs one share per completion index, with as many shares as completions, over one shared volume.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 - "$here/../contrib/kubernetes/korven-job.yaml" <<'PY'
import sys, yaml
job = yaml.safe_load(open(sys.argv[1]))
spec = job["spec"]
assert job["apiVersion"] == "batch/v1" and job["kind"] == "Job", "not a batch/v1 Job"
assert spec["completionMode"] == "Indexed", "not an Indexed Job"
pod = spec["template"]["spec"]
assert pod["restartPolicy"] == "Never"
(container,) = pod["containers"]
env = {e["name"]: e["value"] for e in container["env"]}
assert int(env["KORVEN_SHARDS"]) == spec["completions"], "shares and completions differ"
script = " ".join(container["command"] + container["args"])
for word in ("/list", '"/shard${JOB_COMPLETION_INDEX},${KORVEN_SHARDS}"', "/update", "/summary",
             "/yes", "-print0", " - "):
    assert word in script, "the command lacks " + word
mounts = {m["name"]: m["mountPath"] for m in container["volumeMounts"]}
volumes = {v["name"]: v for v in pod["volumes"]}
assert set(mounts) == set(volumes) == {"library"}, "one shared volume"
assert "persistentVolumeClaim" in volumes["library"]
assert container["workingDir"].startswith(mounts["library"] + "/"), "library not on the volume"
assert "%s/" % mounts["library"] in script, "target not on the volume"
print("kubernetes manifest: an Indexed Job of %d shares" % spec["completions"])
PY
