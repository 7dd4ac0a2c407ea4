#!/usr/bin/env python3
"""Runs karvelt-console run and merge on the example problem and validates both JSON documents
against docs/karvelt-results.schema.json; the schema must also refuse broken documents."""
import copy
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import jsonschema

console, source = sys.argv[1], sys.argv[2]
with open(os.path.join(source, "docs", "karvelt-results.schema.json")) as f:
    schema = json.load(f)
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)

with tempfile.TemporaryDirectory() as work:
    for name in ("baker.net", "example.mdl"):
        shutil.copy(os.path.join(source, "examples", name), work)
    docs = []
    for seed, values in (("1", "without"), ("2", "without")):
        out = f"run{seed}.json"
        subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "2-4",
                        "--repetitions", "12", "--values", values, "--seed", seed, "--out",
                        "res" + seed, "--json", out], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        docs.append(os.path.join(work, out))
    subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "3",
                    "--repetitions", "5", "--values", "averages", "--seed", "3", "--out", "res3",
                    "--json", "averages.json"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "averages.json"))
    # An exact series, and one that a stopping rule ended with the start rules of run.
    subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "2", "--exact",
                    "--out", "res4", "--json", "exact.json"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "exact.json"))
    subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "3",
                    "--repetitions", "100", "--until-found", "3", "--starts", "uniform",
                    "--seed", "4", "--out", "res5", "--json", "rules.json"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    docs.append(os.path.join(work, "rules.json"))
    # The approaches on tie values: their criterion keys and real block errors.
    for approach, options in (("valued", ["--m", "1.5"]), ("homogeneity", ["--homogeneity", "ad"])):
        subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "3",
                        "--repetitions", "4", "--approach", approach, *options, "--seed", "6",
                        "--out", "res-" + approach, "--json", approach + ".json"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL)
        docs.append(os.path.join(work, approach + ".json"))
    # Whole names of characters of several bytes, ill-formed bytes, and a seed beyond 2^53 - 1.
    names = ["M\u00fcller-L\u00fcdenscheidt".encode(), b"Department of Sociology",
             b"Department of Economics", b"bad \xff\xc3 bytes"]
    with open(os.path.join(work, "names.net"), "wb") as f:
        f.write(b"*Vertices 4\r\n")
        for i, name in enumerate(names, 1):
            f.write(b'%d "%s"\r\n' % (i, name))
        f.write(b"*Matrix\r\n0 1 0 0\r\n1 0 0 0\r\n0 0 0 1\r\n0 0 1 0\r\n")
    subprocess.run([console, "run", "names.net", "example.mdl", "--repetitions", "3", "--seed",
                    "18446744073709551615", "--out", "res4", "--json", "names.json"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "names.json"))
    # A network beyond 250 units, which run hands to the library: no environment or analysis file.
    with open(os.path.join(work, "ring.net"), "wb") as f:
        f.write(b"*Vertices 300\r\n")
        for i in range(1, 301):
            f.write(b'%d "r%d"\r\n' % (i, i))
        f.write(b"*Arcs\r\n")
        for i in range(1, 301):
            f.write(b"%d %d 1\r\n" % (i, i % 300 + 1))
    subprocess.run([console, "run", "ring.net", "example.mdl", "--clusters", "2-3",
                    "--repetitions", "3", "--seed", "6", "--out", "res6", "--json", "ring.json"],
                   cwd=work, check=True, stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "ring.json"))
    # What beyond 250 units was once refused: each option of the table works, with the settings
    # and the series it gives in the document.
    with open(os.path.join(work, "res6", "ring-example-2.clu")) as f:
        ring2 = f.read().split()[2:]
    with open(os.path.join(work, "ring.ana"), "wb") as f:
        for title in (b"first", b"second"):
            f.write(b"*CLUSTERING\r\n" + title + b"\r\n   KARVELT      READ  300    2\r\n")
            f.write(b"".join(b"%4s" % c.encode() + (b"\r\n" if i % 20 == 19 else b"")
                             for i, c in enumerate(ring2)))
    large = [
        (["--clusters", "3", "--repetitions", "40", "--until-found", "2"], "until_found", 2,
         "random", "until-found"),
        (["--clusters", "3", "--repetitions", "100000", "--time-limit", "0.001"], "time_limit", 0.001,
         "random", "time-limit"),
        (["--clusters", "3", "--repetitions", "3", "--starts", "profiles"], "starts", "profiles",
         "random", "repetitions"),
        (["--clusters", "3", "--repetitions", "3", "--starts", "uniform"], "starts", "uniform",
         "random", "repetitions"),
        (["--clusters", "3", "--repetitions", "3", "--starts", "mix+indirect"], "starts",
         "mix+indirect", "random", "repetitions"),
        (["--clusters", "3", "--repetitions", "5", "--starts", "indirect"], "starts", "indirect",
         "random", "repetitions"),
        (["--start-partition", "res6/ring-example-2.clu"], "start", None, "partition",
         "repetitions"),
        (["--start-analysis", "ring.ana"], "start", None, "analysis", "repetitions"),
        (["--evaluate", "res6/ring-example-2.clu"], "start", None, None, None),
        (["--clusters", "3", "--repetitions", "3", "--approach", "valued", "--m", "2"],
         "starts", "mix", "random", "repetitions"),
        (["--clusters", "3", "--repetitions", "3", "--approach", "homogeneity", "--homogeneity",
          "ad"], "starts", "mix", "random", "repetitions"),
        (["--evaluate", "res6/ring-example-2.clu", "--approach", "valued", "--m", "2"], "start",
         None, None, None),
    ]
    for i, (options, setting, value, start, ended) in enumerate(large):
        out = f"large{i}.json"
        subprocess.run([console, "run", "ring.net", "example.mdl", *options, "--seed", "6",
                        "--out", f"large{i}", "--json", out], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, out)) as f:
            doc = json.load(f)
        approach = options[options.index("--approach") + 1] if "--approach" in options else None
        if doc["criterion"].get("approach") != approach:
            print(f"{out}: criterion {doc['criterion']}")
            sys.exit(1)
        got = doc["settings"][setting]
        kind = {"partition": "partition", "analysis": "analysis"}.get(start, "evaluate")
        if value is not None and got != value or value is None and got["kind"] != kind:
            print(f"{out}: settings {setting} {got}")
            sys.exit(1)
        if start is None:
            if doc["series"] or doc["evaluation"]["clustering"] != [int(c) for c in ring2]:
                print(f"{out}: evaluation {doc.get('evaluation')}")
                sys.exit(1)
        elif [(s["start"], s["ended_by"]) for s in doc["series"]] != [(start, ended)]:
            print(f"{out}: series {[(s['start'], s['ended_by']) for s in doc['series']]}")
            sys.exit(1)
        docs.append(os.path.join(work, out))
    # There, a block that no type can take gives an infinite error, which JSON writes as null.
    with open(os.path.join(work, "rre.mdl"), "wb") as f:
        f.write(b"row-regular only\r\n2\r\n 0 3 1 5\r\n")
    subprocess.run([console, "run", "ring.net", "rre.mdl", "--clusters", "2", "--repetitions",
                    "2", "--minimal-size", "200", "--seed", "6", "--out", "res7", "--json",
                    "infinite.json"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "infinite.json")) as f:
        if json.load(f)["series"][0]["best"]["error"] is not None:
            print("infinite.json: the best error is not null")
            sys.exit(1)
    docs.append(os.path.join(work, "infinite.json"))
    # A run compared with a known partition: the best of another run.
    subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "2-3",
                    "--repetitions", "6", "--seed", "8", "--out", "res8", "--compare",
                    "res1/baker-example-3.clu", "--json", "compared.json"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    docs.append(os.path.join(work, "compared.json"))
    # The relative fit of each series.
    subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "2-3",
                    "--repetitions", "6", "--seed", "9", "--out", "res9", "--rf", "7",
                    "--json", "rf.json"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    docs.append(os.path.join(work, "rf.json"))
    subprocess.run([console, "merge", docs[0], docs[1], "--json", "merged.json"], cwd=work,
                   check=True, stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "merged.json"))
    # A run that a scheduler's SIGTERM ends in its first series: one series, stopped.
    run = subprocess.Popen([console, "run", "baker.net", "example.mdl", "--clusters", "2-4",
                            "--repetitions", "100000000", "--seed", "4", "--out", "res5",
                            "--json", "stopped.json"], cwd=work, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    listing = os.path.join(work, "res5")
    while run.poll() is None and not any(n.endswith(".lst") for n in
                                         (os.listdir(listing) if os.path.isdir(listing) else [])):
        time.sleep(0.05)
    time.sleep(0.5)
    run.send_signal(signal.SIGTERM)
    if run.wait(60) != 143:
        print(f"the stopped run exited with {run.returncode}, not 143")
        sys.exit(1)
    docs.append(os.path.join(work, "stopped.json"))
    subprocess.run([console, "run", "baker.net", "example.mdl", "--evaluate",
                    "res3/baker-example-3.clu", "--values", "averages", "--out", "ev", "--json",
                    "evaluation.json"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    docs.append(os.path.join(work, "evaluation.json"))
    # A console built without pictures refuses --picture; the schema is checked where it draws.
    drawn = subprocess.run([console, "run", "baker.net", "example.mdl", "--clusters", "2-3",
                            "--repetitions", "3", "--seed", "4", "--out", "res4", "--picture",
                            "pic.svg", "--json", "pictures.json"], cwd=work,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if drawn.returncode == 0:
        docs.append(os.path.join(work, "pictures.json"))
    elif "cannot draw pictures" not in drawn.stderr:
        print(drawn.stderr)
        sys.exit(1)

    failures = 0
    for path in docs:
        with open(path) as f:
            doc = json.load(f)
        errors = list(validator.iter_errors(doc))
        for e in errors:
            print(f"{os.path.basename(path)}: {'/'.join(map(str, e.path))}: {e.message}")
        failures += len(errors)
        name = os.path.basename(path)
        # The agreement with the best is 1 exactly for the best's partition.
        def canonical(c):
            seen = {}
            return [seen.setdefault(q, len(seen)) for q in c]
        for s in doc["series"]:
            if not s["best_ten"]:
                continue
            best = canonical(s["best_ten"][0]["clustering"])
            for entry in s["best_ten"] + s["distinct"]:
                if (entry["ari_to_best"] == 1) != (canonical(entry["clustering"]) == best):
                    print(f"{name}: clusters {s['clusters']}: ari_to_best "
                          f"{entry['ari_to_best']} for {entry['clustering']}")
                    failures += 1
            if len(s.get("optima_ari", [])) != len(s.get("optima", [])):
                print(f"{name}: clusters {s['clusters']}: optima_ari not one for each optimum")
                failures += 1
            fit = s.get("relative_fit")
            if (name == "rf.json") != (fit is not None) or fit and (
                    len(fit["random_errors"]) != 7 or
                    abs(fit["rf"] - (1 - s["best"]["error"] / fit["mean_error"])) > 1e-12):
                print(f"{name}: clusters {s['clusters']}: relative_fit {fit}")
                failures += 1
            if (name == "compared.json") != ("compare" in s):
                print(f"{name}: clusters {s['clusters']}: compare {s.get('compare')}")
                failures += 1
        # A run of several k sums up each series, each best compared with the next k's best.
        series = sorted(doc["series"], key=lambda s: s["clusters"])
        summary = doc.get("k_summary")
        if len(series) > 1:
            expected = [(s["clusters"], s["best"]["error"] if s["best"] else None,
                         s["equivalent_optima"] if s["best"] else 0) for s in series]
            got = [(r["clusters"], r["best_error"], r["found"]) for r in summary or []]
            if got != expected or summary[-1]["ari_to_next"] is not None:
                print(f"{name}: k_summary {summary}, series {expected}")
                failures += 1
            for row, now, after in zip(summary, series, series[1:]):
                if not now["best"] or not after["best"]:
                    continue
                same = canonical(now["best"]["clustering"]) == canonical(after["best"]["clustering"])
                if row["ari_to_next"] is None or (row["ari_to_next"] == 1) != same:
                    print(f"{name}: clusters {row['clusters']}: ari_to_next {row['ari_to_next']}")
                    failures += 1
            for row, s in zip(summary or [], series):
                if row.get("relative_fit", "none") != s.get("relative_fit", {}).get("rf", "none"):
                    print(f"{name}: clusters {row['clusters']}: relative_fit {row}")
                    failures += 1
        elif summary is not None:
            print(f"{name}: k_summary for one series")
            failures += 1
        if name != "merged.json":
            stopped = [s.get("stopped") for s in doc["series"]]
            expected = [True] if name == "stopped.json" else [False] * len(stopped)
            if stopped != expected:
                print(f"{name}: series stopped {stopped}, not {expected}")
                failures += 1

    # Broken documents are refused, so the validation above means something.
    with open(docs[0]) as f:
        good = json.load(f)
    breakages = {
        "no series": lambda d: d.pop("series"),
        "error as text": lambda d: d["series"][0]["best_ten"][0].update(error="57"),
        "cluster 51": lambda d: d["series"][0]["best"]["clustering"].__setitem__(0, 51),
        "unknown save mode": lambda d: d["settings"].update(save="ask"),
        "a seed text not in digits": lambda d: d.update(seed_text="1e19"),
        "stopped as text": lambda d: d["series"][0].update(stopped="no"),
        "eleven in the best ten": lambda d: d["series"][0]["best_ten"].extend(
            d["series"][0]["best_ten"][:1] * 11),
        "no network digest": lambda d: d["network"].pop("digest"),
        "a model digest not in hex": lambda d: d["model"].update(digest="x" * 64),
        "settings as a list in a run": lambda d: d.update(settings=[d["settings"]]),
        "an evaluation without its errors": lambda d: d.update(
            evaluation={"partition": "p.clu", "clusters": 2, "error": 1.0, "clustering": [1]}),
        "a picture named by a number": lambda d: d["series"][0].update(picture=3),
        # The nulls of the library's documents are not a run's.
        "a run without its command line": lambda d: d.update(command_line=None),
        "a run without its files": lambda d: d.update(files=None),
        "a run without its network file": lambda d: d["network"].update(file=None),
        "a run without its output folder": lambda d: d["settings"].update(out=None),
        "a program of another name": lambda d: d.update(program="karvelt-gui"),
        "a real block error under the binary approach": lambda d: d["series"][0]["best"][
            "block_errors"][0].__setitem__(0, 0.5),
        "an approach of another name": lambda d: d["criterion"].update(approach="fuzzy", m=1),
        "the valued approach without m": lambda d: d["criterion"].update(approach="valued"),
        "m under the binary approach": lambda d: d["criterion"].update(m=2),
        "m of 0": lambda d: d["criterion"].update(approach="valued", m=0),
        "homogeneity without its measure": lambda d: d["criterion"].update(
            approach="homogeneity"),
        "the valued approach with a measure": lambda d: d["criterion"].update(
            approach="valued", m=1, homogeneity="ss"),
        "a measure of another name": lambda d: d["criterion"].update(approach="homogeneity",
                                                                      homogeneity="sd"),
        "a best-ten entry without its ARI": lambda d: d["series"][0]["best_ten"][0].pop(
            "ari_to_best"),
        "an ARI above 1": lambda d: d["series"][0]["distinct"][0].update(ari_to_best=1.5),
        "a relative fit without its spread": lambda d: d["series"][0].update(
            relative_fit={"rf": 0.5, "randomisations": 2, "mean_error": 1, "min": 1, "max": 1,
                          "random_errors": [1, 1]}),
        "a relative fit above 1": lambda d: d["series"][0].update(
            relative_fit={"rf": 1.5, "randomisations": 1, "mean_error": 1, "sd": 0, "min": 1,
                          "max": 1, "random_errors": [1]}),
        "a k summary without its ARI": lambda d: d["k_summary"][0].pop("ari_to_next"),
        "a k summary row of an unknown field": lambda d: d["k_summary"][0].update(rf=1),
        "a comparison without its VI": lambda d: d["series"][0].update(
            compare={"partition": "p.clu", "ari": 1, "rand": 1, "nmi": 1}),
    }
    with open(os.path.join(work, "merged.json")) as f:
        merged = json.load(f)
    merged_breakages = {
        "merged settings as one object": lambda d: d.update(settings=d["settings"][0]),
        "merged files as one object": lambda d: d.update(files=d["files"][0]),
    }
    for what, breakage, base in [(w, b, good) for w, b in breakages.items()] + [
            (w, b, merged) for w, b in merged_breakages.items()]:
        doc = copy.deepcopy(base)
        breakage(doc)
        if validator.is_valid(doc):
            print(f"the schema accepts a document with {what}")
            failures += 1
    sys.exit(1 if failures else 0)
