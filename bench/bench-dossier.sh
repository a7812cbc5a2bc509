# Sourced by the benchmark drivers: the generated application they share, made again only when
# its settings or the generator changed (the stamp is kept beside the application, never inside).
#
#   ensure_bench_dossier DIR REGION SEQUENCES LEAVES [REGENERATE]

ensure_bench_dossier() {
    local dir="$1" region="$2" sequences="$3" leaves="$4" regenerate="${5:-0}"
    local here params stamp
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    params="region=$region sequences=$sequences leaves=$leaves seed=1 generator=$(md5sum < "$here/make-dossier.py" | cut -c1-32)"
    stamp="$dir.params"
    if [ "$regenerate" = 1 ] || [ ! -d "$dir" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$params" ]; then
        rm -f "$stamp"
        echo "Generating $dir ..."
        python3 "$here/make-dossier.py" "$dir" --region "$region" --sequences "$sequences" --leaves "$leaves" \
            --seed 1 --force
        echo "$params" > "$stamp"
    fi
}
