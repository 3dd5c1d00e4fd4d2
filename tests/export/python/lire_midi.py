"""Prints what a MIDI file holds, one fact a line, as python3-mido reads it.

Lines: "format F pistes N division D", "tempo TICK MICROSECONDES",
"mesure TICK N/D", "nom PISTE TEXTE", "programme TICK CANAL PROGRAMME",
"fin PISTE TICK", then "note DEBUT CANAL HAUTEUR LONGUEUR VELOCITE" in time order.
"""
import sys

import mido

fichier = mido.MidiFile(sys.argv[1])
print("format", fichier.type, "pistes", len(fichier.tracks), "division", fichier.ticks_per_beat)
notes = []
for i, piste in enumerate(fichier.tracks):
    t = 0
    ouvertes = {}
    for msg in piste:
        t += msg.time
        if msg.type == "set_tempo":
            print("tempo", t, msg.tempo)
        elif msg.type == "time_signature":
            print("mesure", t, "%d/%d" % (msg.numerator, msg.denominator))
        elif msg.type == "track_name":
            print("nom", i, msg.name)
        elif msg.type == "program_change":
            print("programme", t, msg.channel, msg.program)
        elif msg.type == "note_on" and msg.velocity > 0:
            ouvertes.setdefault((msg.channel, msg.note), []).append((t, msg.velocity))
        elif msg.type in ("note_off", "note_on"):
            debut, velocite = ouvertes[(msg.channel, msg.note)].pop(0)
            notes.append((debut, msg.channel, msg.note, t - debut, velocite))
        elif msg.type == "end_of_track":
            print("fin", i, t)
    for (canal, hauteur), restantes in ouvertes.items():
        for debut, velocite in restantes:
            print("sans-fin", debut, canal, hauteur)
for n in sorted(notes):
    print("note", *n)
