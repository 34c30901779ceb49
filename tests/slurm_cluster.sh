# A one-node Slurm cluster on this machine for the tests, sourced by them:
#   slurm_start DIR   starts munged, slurmctld and slurmd with every path under DIR and exports
#                     SLURM_CONF so that sbatch, squeue and the rest talk to it
#   slurm_wait_queue SECONDS   waits until no job is queued or running (1 when time ran out)
#   slurm_stop        cancels what is left, shuts the cluster down and ends every process it
#                     started, by PID; safe to call twice and from a trap
# The daemons listen on the loopback address only and run as the current user (root here).

slurm_pids=()

slurm_ports_free() {
  local port
  for port in 6817 6818; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "slurm_cluster: port $port is in use; another cluster is running" >&2
      return 1
    fi
  done
}

slurm_start() {
  local dir=$1
  slurm_dir=$dir
  slurm_ports_free || return 1
  mkdir -p "$dir/munge/run" "$dir/munge/key" "$dir/state" "$dir/spool" "$dir/log"
  chmod 0755 "$dir" "$dir/munge" "$dir/munge/run"
  chmod 0700 "$dir/munge/key"
  mungekey -c -k "$dir/munge/key/munge.key" || return 1
  local socket=$dir/munge/run/munge.socket
  setsid munged --foreground --force --key-file="$dir/munge/key/munge.key" --socket="$socket" \
    --pid-file="$dir/munge/run/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" </dev/null >>"$dir/log/munged.out" 2>&1 &
  slurm_pids+=($!)
  local i
  for ((i = 0; i < 50; i++)); do
    [ -S "$socket" ] && break
    sleep 0.1
  done

  local node
  node=$(slurmd -C | head -n 1 | sed -e 's/^NodeName=[^ ]*/NodeName=localhost NodeAddr=127.0.0.1/')
  cat >"$dir/slurm.conf" <<CONF
ClusterName=korventest
SlurmctldHost=localhost
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
MailProg=/bin/true
ReturnToService=2
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
$node
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$dir/slurm.conf
  setsid slurmctld -D -f "$SLURM_CONF" >>"$dir/log/slurmctld.out" 2>&1 </dev/null &
  slurm_pids+=($!)
  setsid slurmd -D -N localhost -f "$SLURM_CONF" >>"$dir/log/slurmd.out" 2>&1 </dev/null &
  slurm_pids+=($!)
  for ((i = 0; i < 100; i++)); do
    if sinfo -h -N -o '%t' 2>/dev/null | grep -qx 'idle'; then return 0; fi
    sleep 0.2
  done
  echo "slurm_cluster: the node did not become idle; logs in $dir/log" >&2
  return 1
}

slurm_wait_queue() {
  local limit=$1 i
  for ((i = 0; i < limit * 4; i++)); do
    [ -z "$(squeue -h -o '%i' 2>/dev/null)" ] && return 0
    sleep 0.25
  done
  return 1
}

slurm_stop() {
  if [ -n "${SLURM_CONF:-}" ] && [ -f "$SLURM_CONF" ]; then
    scancel --full $(squeue -h -o '%i' 2>/dev/null) >/dev/null 2>&1 || true
    slurm_wait_queue 10 || true
    scontrol shutdown >/dev/null 2>&1 || true
  fi
  local pid i
  for ((i = 0; i < 20; i++)); do
    local alive=0
    for pid in "${slurm_pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    ((alive)) || break
    sleep 0.1
  done
  for pid in "${slurm_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  sleep 0.2
  for pid in "${slurm_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
  slurm_pids=()
}
