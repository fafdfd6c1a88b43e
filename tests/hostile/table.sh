# The table of hostile inputs: inputs made to cost the program far more time, memory or
# output than their size, each with the outcome that shows the cost stays bounded.
#
# A row is one line `row NAME SECONDS PEAK_MIB`, then the function NAME: it generates the
# input in the current (fresh, empty) folder, runs the program on it and states what must
# come out, with the helpers of run.sh:
#
#   lorvane ARGUMENT...                   a run that succeeds quietly
#   lorvane_status STATUS ARGUMENT...     a run that ends with STATUS; its standard error kept
#   expect_stderr TEXT                    the last run's standard error, exactly
#   expect_count FILE TEXT N ...          occurrences in a file of any size ($COUNT)
#   expect_count_in FILE TEXT MIN MAX     ... within a range
#   expect_lines FILE REGEX N             lines of a file that match
#   expect_size_in FILE MIN MAX           the size of a file
#   expect_within_budget PAGE BYTES [N]   a page no larger than the render's bound allows
#   bytes FILE...                         the size of files together
#
# Every row is a CTest test per program (cli/hostile/NAME). SECONDS is its time bound
# (CTest's timeout) and PEAK_MIB the bound on the resident memory of every run of the
# program in it (measured with $PEAK_RSS). Both hold under the sanitizers too, which about
# double the peaks; a bound sits some 1.5 times above the peak measured there, unless the
# row is about a bound of the program's own (the 1 GiB read bound, say).
# shellcheck shell=sh

row many_sections 30 100
# 50000 sections: 10000 top-level ones, each with four subsections and a paragraph.
many_sections() {
  {
    printf 'T\n\n Author: A\n Version: v2026.04.19\n'
    awk 'BEGIN { for (t = 1; t <= 10000; t++) { printf "\n%d. Top\n\nText %d.\n", t, t; for (s = 1; s <= 4; s++) printf "\n%d.%d Sub\n\n- item %d\n", t, s, s } }'
  } > input.lrv
  lorvane parse input.lrv -o out.json
  expect_size_in out.json 20690390 20690390
}

row endless_input 60 1200
# An input that never ends (a device, as the TEXT file and as the SIDECAR file) is refused
# once it passes the 1 GiB read bound, holding no more than that bound and one chunk.
endless_input() {
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. One\n\nA.\n' > in.lrv
  lorvane_status 1 parse /dev/zero -o z.json
  expect_stderr 'Error: failed to read input file: /dev/zero

Caused by:
    File too large (os error 27)'
  lorvane_status 1 build in.lrv --sidecar /dev/zero -o x.html
  expect_stderr 'Error: failed to read SIDECAR file: /dev/zero

Caused by:
    File too large (os error 27)'
}

row deep_wrapping 120 800
# 100,000 entries that keep wrapping the first block of a section: admonitions nest 32
# deep and no deeper. Strict: the entry that would make level 33 fails. Lenient: every
# later entry is passed over with a warning, and the JSON files and the page are written.
deep_wrapping() {
  mkdir -p proj/SIDECAR
  cat > proj/input.lrv <<'TEXT'
Build Fixture
A small source for build cases

 Author: Test Writer
 Version: v2026.04.19
 Kept small on purpose.

1. First

One paragraph.

Two paragraph about example.com and https://example.org/a.

1.1 Inner

1) Step one
2) Step two

2. Second

- item
  - nested
- other
TEXT
  awk 'BEGIN { print "reclassify:"; for (i = 0; i < 100000; i++) print "  - {type: note, target: {section: \"1\", start_block: 0, end_block: 0}}" }' > proj/SIDECAR/sidecar.yaml
  lorvane_status 1 build proj
  expect_stderr "Error: failed to apply reclassify #32 (note)

Caused by:
    admonition block range [0..=0] in section '1.' would nest admonitions deeper than 32 levels"
  lorvane_status 0 build proj --no-strict
  expect_lines "$STDERR" '^WARN: admonition block range \[0\.\.=0\] in section .1\.. would nest admonitions deeper than 32 levels$' 99968
  expect_lines "$STDERR" '' 99968
  expect_count proj/proj.final_ast.json '"type": "admonition"' 32
  expect_count proj/proj.html '<aside class="lrv-admonition lrv-admonition-note">' 32
}

row placeholder_multiplication 120 400
# Text full of a placeholder that a later pair fills with a long value (here "{TITLE}" in
# the paragraphs of an admonition with a 100 KB title) would multiply the page without
# limit: 70,000 copies of the title. The copies beyond a budget in proportion to the
# inputs stay as written, so the build ends quickly with a page of bounded size.
placeholder_multiplication() {
  mkdir -p proj/SIDECAR
  awk 'BEGIN {
    print "Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n"
    line = ""; for (i = 0; i < 1400; i++) line = line "{TITLE}"
    for (i = 0; i < 50; i++) print line
  }' > proj/input.lrv
  awk 'BEGIN {
    title = ""; for (i = 0; i < 100000; i++) title = title "t"
    print "reclassify:\n  - type: note\n    title: \"" title "\"\n    target: {section: \"1\", start_block: 0, end_block: 0}"
  }' > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_size_in proj/proj.html 1000001 199999999
}

row budget_hostile_placeholders 120 700
# A paragraph of 300,000 "{CSS_RESET}" (lines under 10,000 characters) and a 1 MiB reset
# CSS file: the literal fill would write 300 GB. The copies stop at the render's budget;
# the rest stay as written.
budget_hostile_placeholders() {
  mkdir -p proj/SIDECAR/css
  awk 'BEGIN {
    print "Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n"
    line = ""; for (i = 0; i < 750; i++) line = line "{CSS_RESET}"
    for (i = 0; i < 400; i++) print line
  }' > proj/input.lrv
  { printf '/*reset*/'; head -c 1048576 /dev/zero | tr '\0' ' '; } > proj/SIDECAR/css/reset.css
  printf 'render:\n  css:\n    reset: "SIDECAR/css/reset.css"\n' > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_within_budget proj/proj.html "$(bytes proj/input.lrv proj/SIDECAR/css/reset.css proj/SIDECAR/sidecar.yaml)"
  expect_count_in proj/proj.html '/*reset*/' 101 300000
  expect_count_in proj/proj.html '{CSS_RESET}' 290001 300000
}

row budget_proc_kallsyms 60 700
# A file that reports size 0 and holds more: 40 figures of /proc/kallsyms stay within the
# render's bound (the file's bytes as read count among what the page is made of).
budget_proc_kallsyms() {
  mkdir -p proj/SIDECAR
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. One\n\nA.\n' > proj/input.lrv
  {
    printf 'injections:\n'
    i=0
    while [ $i -lt 40 ]; do
      printf '  - {type: figure, src: "/proc/kallsyms", target: {section: "1", after_paragraph: 0}}\n'
      i=$((i + 1))
    done
  } > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  symbols=$(wc -c < /proc/kallsyms)
  expect_within_budget proj/proj.html $(($(bytes proj/input.lrv proj/SIDECAR/sidecar.yaml) + symbols * 4 / 3 + 64))
  expect_count_in proj/proj.html 'data:application/octet-stream;base64,' 1 39
}

row budget_proc_pagemap 60 400
# A figure of /proc/self/pagemap, a file that reports size 0 and would read for gigabytes,
# is read only as far as the budget could pay: its path stays, at a small cost in memory.
budget_proc_pagemap() {
  mkdir -p proj/SIDECAR
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. One\n\nA.\n' > proj/input.lrv
  printf 'injections:\n  - {type: figure, src: "/proc/self/pagemap", target: {section: "1", after_paragraph: 0}}\n' \
    > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html 'src="/proc/self/pagemap"' 1
}

row budget_admonition_refill 60 300
# An admonition template that places its level 60 times, a 1 MiB level, and a paragraph
# inside holding "{TITLE}", a pair that comes after the content: the admonition is filled
# again with its content as a text, and all 60 copies of the level stand.
budget_admonition_refill() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n\nText.\n' > proj/input.lrv
  awk 'BEGIN { s = ""; for (i = 0; i < 60; i++) s = s "[{LEVEL}]"; print s "<b>{CONTENT}</b><i>{TITLE}</i>" }' \
    > proj/SIDECAR/templates/admonition.html
  awk 'BEGIN {
    l = "l"; while (length(l) < 1048576) l = l l
    print "render:\n  templates:\n    admonition: \"SIDECAR/templates/admonition.html\"\ninjections:"
    print "  - {type: admonition, level: \"" l "\", title: \"T\", text: \"in {TITLE}\", target: {section: \"1\", after_paragraph: 0}}"
  }' > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html '[lll' 60 '{LEVEL}' 0 'in T</p>' 1
}

row budget_table_refill 60 300
# A table template that places its caption 60 times, a 1 MiB caption, and a cell holding
# "{DATA_SOURCE}", which the table element must not hide from that pair: the table is
# filled again with its element as a text. That fill pays for the 59 caption copies once,
# so all 60 stand, as they do without the cell (a page of about 60 MiB).
budget_table_refill() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n\nText.\n' > proj/input.lrv
  awk 'BEGIN { s = "<t>"; for (i = 0; i < 60; i++) s = s "{CAPTION}"; print s "{TABLE}</t>" }' \
    > proj/SIDECAR/templates/table.html
  for cell in 'a,{DATA_SOURCE}' 'a,b'; do
    awk -v cell="$cell" 'BEGIN {
      c = "c"; while (length(c) < 1048576) c = c c
      print "render:\n  templates:\n    table: \"SIDECAR/templates/table.html\"\ninjections:"
      print "  - {type: table, data_source: \"" cell "\\nz\", caption: \"" c "\", target: {section: \"1\", after_paragraph: 0}}"
    }' > proj/SIDECAR/sidecar.yaml
    lorvane build proj
    expect_count proj/proj.html '<div class="lrv-table-caption">' 60 '{CAPTION}' 0
  done
}

row budget_content_in_title 60 100
# A section title of 64 "{CONTENT}": the section template places the title before the
# content is filled in, so the content lands 65 times. A page of a few KB: the section
# element, its heading and its anchor stay. (The outline is off: it would place the title,
# and so the whole body, 64 times more.)
budget_content_in_title() {
  mkdir -p proj/SIDECAR
  printf 'render:\n  outline:\n    enabled: false\n' > proj/SIDECAR/sidecar.yaml
  title=$(awk 'BEGIN { for (i = 0; i < 64; i++) printf "{CONTENT}" }')
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. %s\n\nMarker text.\n' "$title" > proj/input.lrv
  lorvane build proj
  expect_count proj/proj.html 'Marker text.' 65 '<section class="lrv-section' 1 'id="sec-1"' 1 \
    '<h2 class="lrv-section-title">' 1
}

row budget_doubled_content 60 400
# A layout template that places the content twice, and a base template that places the
# body twice, around 50 figures of one 768 KB photo: a copy of the blocks is made whole or
# not at all, in which case its placeholder stays as written. With 5 figures both copies
# fit.
budget_doubled_content() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. One\n\nA.\n\n2. Two\n\nB.\n' > proj/input.lrv
  head -c 786432 /dev/zero | tr '\0' 'p' > proj/SIDECAR/photo.jpg
  # template, figures: photos, intros, first sections, second sections, "{CONTENT}" and
  # "{BODY}" left as written
  while read -r name figures photos intros firsts seconds contents bodies; do
    rm -f proj/SIDECAR/templates/*.html  # a template file in its default place is used
    case $name in
      layout) printf '{OUTLINE}<m>{CONTENT}</m><m>{CONTENT}</m>' > proj/SIDECAR/templates/layout.html ;;
      base) printf '<b>{BODY}</b><b>{BODY}</b>' > proj/SIDECAR/templates/base.html ;;
    esac
    {
      printf 'render:\n  templates:\n    %s: "SIDECAR/templates/%s.html"\ninjections:\n' "$name" "$name"
      i=0
      while [ $i -lt "$figures" ]; do
        printf '  - {type: figure, src: "SIDECAR/photo.jpg", target: {section: "2", after_paragraph: 0}}\n'
        i=$((i + 1))
      done
    } > proj/SIDECAR/sidecar.yaml
    lorvane build proj
    expect_count proj/proj.html 'data:image/jpeg;base64,' "$photos" 'class="lrv-doc-intro"' "$intros" \
      'id="sec-1"' "$firsts" 'id="sec-2"' "$seconds" '{CONTENT}' "$contents" '{BODY}' "$bodies"
  done <<'TABLE'
layout 50 50 1 1 1 1 0
layout 5 10 2 2 2 0 0
base 50 50 1 1 1 0 1
base 5 10 2 2 2 0 0
TABLE
}

row budget_doubling_admonitions 60 100
# Six admonitions nested around one paragraph, under an admonition template and a section
# template that each place their content twice: 2 + 4 + ... + 64 = 126 admonitions and
# 128 copies of the paragraph, a page of a few hundred KB. Every wrapper and title stays.
budget_doubling_admonitions() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n\nMarker text.\n' > proj/input.lrv
  printf '<section id="{ANCHOR}">{CONTENT}|{CONTENT}</section>' > proj/SIDECAR/templates/section.html
  printf '<aside title="{TITLE}">{CONTENT}|{CONTENT}</aside>' > proj/SIDECAR/templates/admonition.html
  {
    printf 'render:\n  templates:\n    section: "SIDECAR/templates/section.html"\n'
    printf '    admonition: "SIDECAR/templates/admonition.html"\nreclassify:\n'
    for i in 6 5 4 3 2 1; do
      printf '  - {type: note, title: "t%s", target: {section: "1", start_block: 0, end_block: 0}}\n' "$i"
    done
  } > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html '<aside title=' 126 'title="t1"' 2 'title="t2"' 4 'title="t3"' 8 \
    'title="t4"' 16 'title="t5"' 32 'title="t6"' 64 'Marker text.' 128 '{CONTENT}' 0
}

row budget_refusal_is_local 60 400
# 81 figures of one 780 KB photo: their data URIs outgrow the render's budget, so the last
# ones keep the photo's path. A refusal leaves only that copy as written: the sections
# after them keep both heading tags, the small image after them is embedded, and the short
# table row after them is padded.
budget_refusal_is_local() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. One\n\nA.\n\n2. Two\n\nB.\n\n3. Three\n\nC.\n' \
    > proj/input.lrv
  head -c 798720 /dev/zero | tr '\0' 'p' > proj/SIDECAR/photo.jpg
  printf 'GIF89a' > proj/SIDECAR/dot.gif
  {
    printf 'injections:\n'
    i=0
    while [ $i -lt 81 ]; do
      printf '  - {type: figure, src: "SIDECAR/photo.jpg", target: {section: "1", after_paragraph: 0}}\n'
      i=$((i + 1))
    done
    printf '  - {type: figure, src: "SIDECAR/dot.gif", target: {section: "3", after_paragraph: 0}}\n'
    printf '  - {type: table, columns: [a, b, c], data_source: "x", target: {section: "3", after_paragraph: 0}}\n'
  } > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html 'data:image/jpeg;base64,' 79 'src="SIDECAR/photo.jpg"' 2 '<h2 ' 3 \
    '</h2>' 3 '{HLEVEL}' 0 'data:image/gif;base64,R0lGODlh' 1 '<tr><td>x</td><td></td><td></td></tr>' 1
}

row budget_repeated_css 120 400
# A base template that places the reset style block four times, with a 23 MiB reset CSS
# file: the CSS file counts towards the render's budget, so all four copies are made.
budget_repeated_css() {
  mkdir -p proj/SIDECAR/templates proj/SIDECAR/css
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n\nText.\n' > proj/input.lrv
  { printf '/*reset*/'; head -c 24117248 /dev/zero | tr '\0' ' '; printf 'a{}'; } > proj/SIDECAR/css/reset.css
  printf '<html>{CSS_RESET}{CSS_RESET}<body>{BODY}</body>{CSS_RESET}{CSS_RESET}</html>' \
    > proj/SIDECAR/templates/base.html
  printf 'render:\n  templates:\n    base: "SIDECAR/templates/base.html"\n  css:\n    reset: "SIDECAR/css/reset.css"\n' \
    > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html '{CSS_RESET}' 0 '/*reset*/' 4
}

row budget_repeated_image 120 800
# A figure template that uses its source twice, six figures of one 12 MiB image: the page
# is made of one image, but holds its data URI twelve times. That is well within the
# render's budget, so every "{SRC}" is filled.
budget_repeated_image() {
  mkdir -p proj/SIDECAR/templates
  printf 'Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n\nText.\n' > proj/input.lrv
  head -c 12582912 /dev/zero | tr '\0' 'x' > proj/SIDECAR/big.png
  printf '<a href="{SRC}"><img src="{SRC}" alt="{ALT}"/></a>' > proj/SIDECAR/templates/figure.html
  {
    printf 'render:\n  templates:\n    figure: "SIDECAR/templates/figure.html"\ninjections:\n'
    for i in 1 2 3 4 5 6; do
      printf '  - {type: figure, src: "SIDECAR/big.png", alt: "f%s", target: {section: "1", after_paragraph: 0}}\n' "$i"
    done
  } > proj/SIDECAR/sidecar.yaml
  lorvane build proj
  expect_count proj/proj.html '{SRC}' 0 'data:image/png;base64,' 12
}

row budget_large_block_template 60 400
# A paragraph template of 1 MB filled by 600 one-letter paragraphs: literally a 600 MB
# page. Each use of the template beyond the first pays what it adds beyond the built-in
# paragraph template, so the page stays within the render's bound: the paragraphs the
# budget cannot pay for take the built-in template, and every one shows.
budget_large_block_template() {
  mkdir -p proj/SIDECAR/templates
  awk 'BEGIN {
    print "Title\n\n Author: a\n Version: v2026.04.19\n\n1. Section\n"
    for (i = 0; i < 600; i++) print "x\n"
  }' > proj/input.lrv
  {
    printf '<p>{TEXT}</p><!--'
    head -c 1000000 /dev/zero | tr '\0' 'x'
    printf -- '-->'
  } > proj/SIDECAR/templates/paragraph.html
  lorvane build proj
  expect_within_budget proj/proj.html "$(bytes proj/input.lrv proj/SIDECAR/templates/paragraph.html)" 600
  expect_count_in proj/proj.html '<p>x</p>' 60 599
  own=$("$COUNT" proj/proj.html '<p>x</p>')
  expect_count proj/proj.html '<p class="lrv-paragraph">x</p>' $((600 - own))
}
