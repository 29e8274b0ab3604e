#!/bin/bash
# Writes the expected Kappa job and material files of the golden tests in
# tests/exporters/export_kappa_test.cpp. Every value below is worked out by
# hand from the job-file layout and the strip-type, text-distance and naming
# rules (the reasoning is in the comments); none is taken from the exporter's
# output. Run it again only after changing a scenario on both sides.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf golden
mkdir -p golden/texts240/job golden/texts240/wire \
         golden/slit235/job golden/slit235/wire \
         golden/layers225/job/LINE1 golden/layers225/wire

l() { printf '%s\r\n' "$@"; }        # key lines, CR LF
s() { printf '\r\n[%s]\r\n' "$1"; }  # a section opens with an empty line

# Empty marking texts: distance 0, not inverted.
no_texts() {
  l Text1Side1= Dist1Side1=0 Text2Side1= Dist2Side1=0 Text3Side1= Dist3Side1=0 \
    Text3Side2= Dist3Side2=0 Text2Side2= Dist2Side2=0 Text1Side2= Dist1Side2=0 \
    TextContinous= DistContinous=0
  l Inv1Side1=0 Inv2Side1=0 Inv3Side1=0 Inv3Side2=0 Inv2Side2=0 Inv1Side2=0 InvContinous=0
}
# Font keys of a wire without font settings: Bold false is "(", Height "0".
no_font() { l Font= Width= 'Bold=(' Height=0 Double=0; }
# A wire without pre- or post-processing values (a Kappa wire's post pulse time is 0).
no_pre() { l PreFeedback=0 PreDistance=0 PrePulseTime=0 PreWaitTime=0 PreOutput2=0; }
no_post() { l PostActive=0 PostFeedback=0 PostDelay=0 PostPulseTime=0 PostWaitTime=0 PostDistance=0; }

# ---------------------------------------------------------------------------
# texts240: Kappa 240, decimal separator ",", positions checked, no slit.
# Exporter "Harness-A1"; the list takes that name upper-cased.
{
  s JOB
  l $'Desc=Kabelbaum A1 f\xfcr Pr\xfcfung' Version=1.3 Total=5 BatchSize=2 StartingItem=1 \
    Units=0 Sequence=0 Multiplier=1 SequentialStop=0 NumberItems=2

  # Wire at position 7, renumbered 1. Material "FLRY 0,35": comma not allowed -> "_".
  # Front strip 30 without pull-off: full strip, not above 50 -> HS, pull-off 15.
  # Rear strip 6 with pull-off 6: HS with pull-off = strip -> FS.
  s ITEM001
  l Label=W1 'Wire=FLRY 0_35' CutLength=1250 \
    FrontStripType=HS FrontStrip=30,00 FrontHalfStrip=15,00 FrontOuterStrip=0,00 \
    FrontPartialStrip=0,00 FrontPartialGap=0,00 \
    RearStripType=FS RearStrip=6,00 RearHalfStrip=6,00 RearOuterStrip=0,00 \
    RearPartialStrip=0,00 RearPartialGap=0,00 \
    Actual=0 ActualBatch=0 Multiplier=3
  # PreActive 0 with texts -> 2 (inkjet). Pre distance 12.5 has a fraction.
  l PreActive=2 PreFeedback=1 PreDistance=12,50 PrePulseTime=30 PreWaitTime=40 PreOutput2=0
  no_post
  # Side 1 at 10 with front strip 30: below 30 + 5 -> 35 (at least 20).
  # Side 2 (Text3Side2) at 0 with rear strip 6: below 11 -> 11, then at least 20.
  s MARK001
  l $'Text1Side1=Kabelb\xe4ume' Dist1Side1=35 Text2Side1= Dist2Side1=0 Text3Side1= Dist3Side1=0 \
    Text3Side2=X2:1 Dist3Side2=20 Text2Side2= Dist2Side2=0 Text1Side2= Dist1Side2=0 \
    TextContinous=ENDLOS DistContinous=100
  l Inv1Side1=1 Inv2Side1=0 Inv3Side1=0 Inv3Side2=0 Inv2Side2=0 Inv1Side2=0 InvContinous=1
  l 'Font=1 - M5x5' Width=12 Bold=1 Height=0 Double=0

  # Wire at position 8 -> 2. Cut length 1250.5 has a fraction. No strips: NO.
  s ITEM002
  l Label=W2 'Wire=FLRY 0_35' CutLength=1250,50 \
    FrontStripType=NO FrontStrip=0,00 FrontHalfStrip=0,00 FrontOuterStrip=0,00 \
    FrontPartialStrip=0,00 FrontPartialGap=0,00 \
    RearStripType=NO RearStrip=0,00 RearHalfStrip=0,00 RearOuterStrip=0,00 \
    RearPartialStrip=0,00 RearPartialGap=0,00 \
    Actual=0 ActualBatch=0 Multiplier=1
  # PreActive 1 without texts -> 0. The second side-1 text is empty, so its
  # distance 15 is written as 0.
  l PreActive=0
  no_pre
  no_post
  s MARK002
  no_texts
  no_font
} > "golden/texts240/job/HARNESS-A1.job"

# One material file for both wires; its size uses the decimal separator too.
{ s ALL; l Color=bl Size=0,35 Gauge=17 Desc=FLRY-B; } > "golden/texts240/wire/FLRY 0_35.wre"

# ---------------------------------------------------------------------------
# slit235: Kappa 235 (rear end slit), slit allowed, positions not checked,
# commas allowed, PS options 50 / 30 / 2 / 10, decimal separator ".".
{
  s JOB
  # Production kind 1 -> Sequence 1; Multiplier 2 brings GlobalMultiplier.
  l Desc=PS Version=0.0 Total=10 BatchSize=5 StartingItem=1 Units=1 Sequence=1 \
    Multiplier=2 GlobalMultiplier=4 SequentialStop=1 NumberItems=3

  # Front strip 60 above the limit 50: PS with 30 / 2 and pull-off 10, slit -> ST.
  # Rear strip 8, pull-off 4: HS; the 235 slits every stripped rear end -> ST.
  s ITEM001
  l Label=P1 Wire=M1 CutLength=800 \
    FrontStripType=ST FrontStrip=60.00 FrontHalfStrip=10.00 FrontOuterStrip=0.00 \
    FrontPartialStrip=30.00 FrontPartialGap=2.00 \
    RearStripType=ST RearStrip=8.00 RearHalfStrip=4.00 RearOuterStrip=0.00 \
    RearPartialStrip=0.00 RearPartialGap=0.00 \
    Actual=0 ActualBatch=0 Multiplier=1 PreActive=0
  no_pre
  no_post
  s MARK001
  no_texts
  no_font

  # No strips: NO at both ends (a rear end without stripping is not slit).
  # Text "A" at 3 stays 3: positions are not checked. PreActive -> 2.
  s ITEM002
  l Label=P2 Wire=A,B CutLength=300.25 \
    FrontStripType=NO FrontStrip=0.00 FrontHalfStrip=0.00 FrontOuterStrip=0.00 \
    FrontPartialStrip=0.00 FrontPartialGap=0.00 \
    RearStripType=NO RearStrip=0.00 RearHalfStrip=0.00 RearOuterStrip=0.00 \
    RearPartialStrip=0.00 RearPartialGap=0.00 \
    Actual=0 ActualBatch=0 Multiplier=2 PreActive=2
  no_pre
  no_post
  s MARK002
  l Text1Side1=A Dist1Side1=3 Text2Side1= Dist2Side1=0 Text3Side1= Dist3Side1=0 \
    Text3Side2= Dist3Side2=0 Text2Side2= Dist2Side2=0 Text1Side2= Dist1Side2=0 \
    TextContinous= DistContinous=0
  l Inv1Side1=0 Inv2Side1=0 Inv3Side1=0 Inv3Side2=0 Inv2Side2=0 Inv1Side2=0 InvContinous=0
  no_font

  # No material: an empty Wire key and no material file.
  # Front strip 40: not above 50 -> HS with 20 (HS is not slit at the front).
  # Rear strip 70: PS with 30 / 2 / 10 -> ST.
  s ITEM003
  l Label=P3 Wire= CutLength=1000 \
    FrontStripType=HS FrontStrip=40.00 FrontHalfStrip=20.00 FrontOuterStrip=0.00 \
    FrontPartialStrip=0.00 FrontPartialGap=0.00 \
    RearStripType=ST RearStrip=70.00 RearHalfStrip=10.00 RearOuterStrip=0.00 \
    RearPartialStrip=30.00 RearPartialGap=2.00 \
    Actual=0 ActualBatch=0 Multiplier=1 PreActive=0
  no_pre
  no_post
  s MARK003
  no_texts
  no_font
} > "golden/slit235/job/PS-TEST.job"

# No colour at all -> "red"; cross section 1 -> "1.00".
{ s ALL; l Color=red Size=1.00 Gauge=17 Desc=FLRY; } > "golden/slit235/wire/M1.wre"
{ s ALL; l Color=rt Size=0.50 Gauge=17 Desc=; } > "golden/slit235/wire/A,B.wre"

# ---------------------------------------------------------------------------
# layers225: Kappa 225 (no rear slit), slit allowed, positions checked,
# subfolders allowed, decimal separator ".". Exporter "line1\harness": the
# list name keeps its "\" and becomes the subfolder LINE1 of the job folder.
{
  s JOB
  l Desc=Layers Version=0.0 Total=1 BatchSize=1 StartingItem=1 Units=0 Sequence=0 \
    Multiplier=1 SequentialStop=0 NumberItems=3

  # Position 7 -> 1. Material "PVC-2.5": the point becomes "_".
  # Front: layer 2 strip 10 -> HS 5; layer 3 strip 20 is the outer strip (layer 4 is not written).
  # Rear: strip 12, pull-off 6 -> HS (a 225 does not slit HS); outer strip 15.5.
  s ITEM001
  l Label=L1 Wire=PVC-2_5 CutLength=2000 \
    FrontStripType=HS FrontStrip=10.00 FrontHalfStrip=5.00 FrontOuterStrip=20.00 \
    FrontPartialStrip=0.00 FrontPartialGap=0.00 \
    RearStripType=HS RearStrip=12.00 RearHalfStrip=6.00 RearOuterStrip=15.50 \
    RearPartialStrip=0.00 RearPartialGap=0.00 \
    Actual=2 ActualBatch=1 Multiplier=4
  # PreActive 3 stays (only 0 and 1 follow the texts). Post-processing device set.
  l PreActive=3 PreFeedback=2 PreDistance=7 PrePulseTime=15 PreWaitTime=25 PreOutput2=1
  l PostActive=1 PostFeedback=2 PostDelay=100 PostPulseTime=50 PostWaitTime=20 PostDistance=30
  s MARK001
  no_texts
  no_font

  # Position 8 -> 2. Cut 2000.75. Front strip 60 above the default limit 50:
  # PS with the defaults 40 / 1 / 15, slit -> ST. No rear strip: NO.
  s ITEM002
  l Label=L2 Wire=PVC-2_5 CutLength=2000.75 \
    FrontStripType=ST FrontStrip=60.00 FrontHalfStrip=15.00 FrontOuterStrip=0.00 \
    FrontPartialStrip=40.00 FrontPartialGap=1.00 \
    RearStripType=NO RearStrip=0.00 RearHalfStrip=0.00 RearOuterStrip=0.00 \
    RearPartialStrip=0.00 RearPartialGap=0.00 \
    Actual=0 ActualBatch=0 Multiplier=1 PreActive=2
  no_pre
  no_post
  # Side-2 texts counted from the far end: the side-2 text is Text3Side2 at 25
  # (rear strip 0: minimum 5, floor 20 -> stays 25); the second text Text2Side2
  # at 30 and the third Text1Side2 at 40 are not adjusted.
  s MARK002
  l Text1Side1= Dist1Side1=0 Text2Side1= Dist2Side1=0 Text3Side1= Dist3Side1=0 \
    $'Text3Side2=R\xe9f' Dist3Side2=25 Text2Side2=Y Dist2Side2=30 Text1Side2=Z Dist1Side2=40 \
    TextContinous= DistContinous=0
  l Inv1Side1=0 Inv2Side1=0 Inv3Side1=0 Inv3Side2=1 Inv2Side2=0 Inv1Side2=0 InvContinous=0
  l 'Font=2 - M5x5 kamin' Width=10 Bold=1 Height=3 Double=1

  # Position 9 -> 3. Front strip 8 with pull-off 8 -> FS. Rear strip 50 (not
  # above 50) -> HS with 25.
  s ITEM003
  l Label=L3 Wire=PVC-2_5 CutLength=150 \
    FrontStripType=FS FrontStrip=8.00 FrontHalfStrip=8.00 FrontOuterStrip=0.00 \
    FrontPartialStrip=0.00 FrontPartialGap=0.00 \
    RearStripType=HS RearStrip=50.00 RearHalfStrip=25.00 RearOuterStrip=0.00 \
    RearPartialStrip=0.00 RearPartialGap=0.00 \
    Actual=0 ActualBatch=0 Multiplier=1 PreActive=0
  no_pre
  no_post
  s MARK003
  no_texts
  no_font
} > "golden/layers225/job/LINE1/HARNESS.job"

# The unified colour wins over COLOR.
{ s ALL; l Color=schwarz Size=2.50 Gauge=17 Desc=PVC; } > "golden/layers225/wire/PVC-2_5.wre"
