"""Prints what a MusicXML partwise file holds, one fact a line, as Python's XML
parser reads it.

Lines: "titre T", "partie NOM", "programme P", "divisions D", "cordes N",
"accord LIGNE NOTE" (staff tuning, as a MIDI pitch), "tempo BPM SON",
"mesure NUMERO", then a line a note: "note [accord] HAUTEUR|repos DUREE TYPE
POINTS [corde C case F] [tete T]".
"""
import sys
import xml.etree.ElementTree as ET

PAS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def hauteur(element, prefixe):
    pas = element.findtext(prefixe + "step")
    alter = int(element.findtext(prefixe + "alter") or 0)
    octave = int(element.findtext(prefixe + "octave"))
    return PAS[pas] + alter + 12 * (octave + 1)


racine = ET.parse(sys.argv[1]).getroot()
print("version", racine.get("version"))
print("titre", racine.findtext("work/work-title"))
print("partie", racine.findtext("part-list/score-part/part-name"))
programme = racine.findtext("part-list/score-part/midi-instrument/midi-program")
if programme is not None:
    print("programme", programme)
for mesure in racine.iter("measure"):
    print("mesure", mesure.get("number"))
    for enfant in mesure:
        if enfant.tag == "attributes":
            print("divisions", enfant.findtext("divisions"))
            print("temps", enfant.findtext("time/beats") + "/" + enfant.findtext("time/beat-type"))
            print("cle", enfant.findtext("clef/sign"))
            details = enfant.find("staff-details")
            print("cordes", details.findtext("staff-lines"))
            for accord in details.iter("staff-tuning"):
                print("accord", accord.get("line"), hauteur(accord, "tuning-"))
        elif enfant.tag == "direction":
            print("tempo", enfant.findtext("direction-type/metronome/per-minute"),
                  enfant.find("sound").get("tempo"))
        elif enfant.tag == "note":
            mots = ["note"]
            if enfant.find("chord") is not None:
                mots.append("accord")
            pitch = enfant.find("pitch")
            mots.append(str(hauteur(pitch, "")) if pitch is not None else "repos")
            mots += [enfant.findtext("duration"), enfant.findtext("type"), str(len(enfant.findall("dot")))]
            technique = enfant.find("notations/technical")
            if technique is not None:
                mots += ["corde", technique.findtext("string"), "case", technique.findtext("fret")]
            if enfant.findtext("notehead"):
                mots += ["tete", enfant.findtext("notehead")]
            print(" ".join(mots))
