/*
 * Describes the instrument menu as data, so that a choice comes down to one program number. The
 * list macro is the single source: it applies the three-argument macro it is given to each entry,
 * and the item table is that list expanded into rows. The family table stands beside it, tied to
 * it by position alone. A chosen row's programme is what goes to choisir_instrument, and only that
 * call changes state, both tables being constant. An entry inserted, dropped or moved in the list
 * therefore shifts which family the entries after it fall under.
 */
#pragma once
// The instrument menu: sixteen families of eight General MIDI programs. The captions
// are the menu's own texts and differ in places from the names nom_instrument gives
// (which the status bar shows).
#include <array>
#include <string_view>

// X(program, item name, caption), in program order. Item names are "N", the
// caption's letters and digits, then "1", save for a few the menu was built with.
#define CORVANE_INSTRUMENTS(X)                                   \
  X(0, N11, "0 - Acoustic Grand Piano")                          \
  X(1, N1Brightacousticpiano1, "1 - Bright acoustic piano")      \
  X(2, N2Electricgrandpiano1, "2 - Electric grand piano")        \
  X(3, N3Honkytonkpiano1, "3 - Honky-tonk piano")                \
  X(4, N4Rhodespiano1, "4 - Rhodes piano")                       \
  X(5, N5Chorusedpiano31, "5 - Chorused piano3")                 \
  X(6, N6Harpsichord1, "6 - Harpsichord")                        \
  X(7, N7Clavinet1, "7 - Clavinet")                              \
  X(8, Celesta1, " 8 - Celesta")                                 \
  X(9, Glockenspiel1, " 9 - Glockenspiel")                       \
  X(10, Musicbox1, "10 - Music box")                             \
  X(11, Vibraphone1, "11 - Vibraphone")                          \
  X(12, Marimba1, "12 - Marimba")                                \
  X(13, Xylophone1, "13 - Xylophone")                            \
  X(14, Tubularbells1, "14 - Tubular bells")                     \
  X(15, Dulcimer1, "15 - Dulcimer")                              \
  X(16, N1Hammondorgan1, "16 - Hammond organ")                   \
  X(17, N17Percussiveorgan1, "17 - Percussive organ")            \
  X(18, N18Rockorgan1, "18 - Rock organ")                        \
  X(19, N19Churchorgan1, "19 - Church organ")                    \
  X(20, N20Reedorgan1, "20 - Reed organ")                        \
  X(21, N21Accordion1, "21 - Accordion")                         \
  X(22, N22Harmonica1, "22 - Harmonica")                         \
  X(23, N23Tangoaccordion1, "23 - Tango accordion")              \
  X(24, Acousticguitarnylon1, "24 - Acoustic guitar (nylon)")    \
  X(25, N25Acousticguitarsteel1, "25 - Acoustic guitar (steel)") \
  X(26, N26Electricguitarjazz1, "26 - Electric guitar (jazz)")   \
  X(27, N27Electricguitarclean1, "27 - Electric guitar (clean)") \
  X(28, N28Electricguitarmuted1, "28 - Electric guitar (muted)") \
  X(29, N29Overdrivenguitar1, "29 - Overdriven guitar")          \
  X(30, N30Distortionguitar1, "30 - Distortion guitar")          \
  X(31, N31Guitarharmonics1, "31 - Guitar harmonics")            \
  X(32, N32Acousticbass1, "32 - Acoustic bass")                  \
  X(33, N33Electricbassfinger1, "33 - Electric bass (finger)")   \
  X(34, N34Electricbasspick1, "34 - Electric bass (pick)")       \
  X(35, N35Fretlessbass1, "35 - Fretless bass")                  \
  X(36, N36Slapbass11, "36 - Slap bass 1")                       \
  X(37, N67Slapbass21, "37 - Slap bass 2")                       \
  X(38, N38Synthbass11, "38- Synth bass 1")                      \
  X(39, N39Synthbass21, "39 - Synth bass 2")                     \
  X(40, N40Violin1, "40 - Violin")                               \
  X(41, N41Viola1, "41 - Viola")                                 \
  X(42, N42Cello1, "42 - Cello")                                 \
  X(43, N43Contrabass1, "43 - Contrabass")                       \
  X(44, N44Tremolostrings1, "44 - Tremolo strings")              \
  X(45, N45Pizzicatostrings1, "45 - Pizzicato strings")          \
  X(46, N46Orchestralharp1, "46 - Orchestral harp")              \
  X(47, N47Timpani1, "47 - Timpani")                             \
  X(48, N48Stringensemble11, "48 - String ensemble 1")           \
  X(49, N49Stringensemble21, "49 - String ensemble 2")           \
  X(50, N50Synthstrings11, "50 - Synth. strings 1")              \
  X(51, N51Synthstrings21, "51 - Synth. strings 2")              \
  X(52, N52ChoirAahs1, "52 - Choir Aahs")                        \
  X(53, N53VoiceOohs1, "53 - Voice Oohs")                        \
  X(54, N54Synthvoice1, "54 - Synth voice")                      \
  X(55, N55Orchestrahit1, "55 - Orchestra hit")                  \
  X(56, N56Trumpet1, "56 - Trumpet")                             \
  X(57, N57Trombone1, "57 - Trombone")                           \
  X(58, N58Tuba1, "58 - Tuba")                                   \
  X(59, N59Mutedtrumpet1, "59 - Muted trumpet")                  \
  X(60, N60Frenchhorn1, "60 - French horn")                      \
  X(61, N61Brasssection1, "61 - Brass section")                  \
  X(62, N62Synthbrass11, "62 - Synth. brass 1")                  \
  X(63, N63Synthbrass21, "63 - Synth. brass 2")                  \
  X(64, N64Sopranosax1, "64 - Soprano sax")                      \
  X(65, N65Altosax1, "65 - Alto sax")                            \
  X(66, N66Tenorsax1, "66 - Tenor sax")                          \
  X(67, N67Baritonesax1, "67 - Baritone sax")                    \
  X(68, N68Oboe1, "68 - Oboe")                                   \
  X(69, N69Englishhorn1, "69 - English horn")                    \
  X(70, N70Bassoon1, "70 - Bassoon")                             \
  X(71, N71Clarinet1, "71 - Clarinet")                           \
  X(72, N72Piccolo1, "72 - Piccolo")                             \
  X(73, N73Flute1, "73 - Flute")                                 \
  X(74, N74Recorder1, "74 - Recorder")                           \
  X(75, N75Panflute1, "75 - Pan flute")                          \
  X(76, N76Bottleblow1, "76 - Bottle blow")                      \
  X(77, N77Shakuhachi1, "77 - Shakuhachi")                       \
  X(78, N78Whistle1, "78 - Whistle")                             \
  X(79, N79Ocarina1, "79 - Ocarina")                             \
  X(80, N80Lead1square1, "80 - Lead 1 (square)")                 \
  X(81, N81Lead2sawtooth1, "81 - Lead 2 (sawtooth)")             \
  X(82, N82Lead31, "82 - Lead 3 (calliope lead)")                \
  X(83, N83Lead41, "83 - Lead 4 (chiff lead)")                   \
  X(84, N84Lead51, "84 - Lead 5  (charang)")                     \
  X(85, N85Lead61, "85 - Lead 6 (voice)")                        \
  X(86, N86Lead71, "86 - Lead 7 (fifths)")                       \
  X(87, N87Lead81, "87 - Lead 8 (brass + lead)")                 \
  X(88, N88Pad1newage1, "88 - Pad 1 (new age)")                  \
  X(89, N89Pad2warm1, "89 - Pad 2 (warm)")                       \
  X(90, N90Pad3polysynth1, "90 - Pad 3 (polysynth)")             \
  X(91, N91Pad4choir1, "91 - Pad 4 (choir)")                     \
  X(92, N92Pad5bowed1, "92 - Pad 5 (bowed)")                     \
  X(93, N93Pad6metallic1, "93 - Pad 6 (metallic)")               \
  X(94, N94Pad7halo1, "94 - Pad 7 (halo)")                       \
  X(95, N95Pad8sweep1, "95 - Pad 8 (sweep)")                     \
  X(96, N96Rain1, "96 - Rain")                                   \
  X(97, N97Soundtrack1, "97 - Soundtrack")                       \
  X(98, N98Crystal1, "98 - Crystal")                             \
  X(99, N99Atmosphere1, "99 - Atmosphere")                       \
  X(100, N100Brightness1, "100 - Brightness")                    \
  X(101, N101Goblins1, "101 - Goblins")                          \
  X(102, N102Echoes1, "102 - Echoes")                            \
  X(103, N103SciFi1, "103 - Sci-Fi")                             \
  X(104, N104Sitar1, "104 - Sitar")                              \
  X(105, N105Banjo1, "105 - Banjo")                              \
  X(106, N106Shamisen1, "106 - Shamisen")                        \
  X(107, N107Koto1, "107 - Koto")                                \
  X(108, N108Kalimba1, "108 - Kalimba")                          \
  X(109, N109Bagpipe1, "109 - Bagpipe")                          \
  X(110, N110Fiddle1, "110 - Fiddle")                            \
  X(111, N111Shanai1, "111- Shanai")                             \
  X(112, N112TinkerBell1, "112 - Tinker Bell")                   \
  X(113, N113Agogo1, "113 - Agogo")                              \
  X(114, N114SteelDrums1, "114 - Steel Drums")                   \
  X(115, N115WoodBlock1, "115 - Wood Block")                     \
  X(116, N116TaikoDrum1, "116 - Taiko Drum")                     \
  X(117, N117MelodicTom1, "117 - Melodic Tom")                   \
  X(118, N118SynthDrum1, "118 - Synth Drum")                     \
  X(119, N119ReverseCymbal1, "119 - Reverse Cymbal")             \
  X(120, N120Guitarfretnoise1, "120 - Guitar fret noise")        \
  X(121, N121Breathnoise1, "121 - Breath noise")                 \
  X(122, N122Seashore1, "122 - Seashore")                        \
  X(123, N123Birdtweet1, "123 - Bird tweet")                     \
  X(124, N124Telephonering1, "124 - Telephone ring")             \
  X(125, N125Helicopter1, "125 - Helicopter")                    \
  X(126, N126Applause1, "126 - Applause")                        \
  X(127, N127Gunshot1, "127 - Gunshot")

// One row of the item table. The list runs from 0 to 127 without a gap, so a row's index equals
// its programme: ELEMENTS_INSTRUMENT[61] is program 61, "61 - Brass section". Looking a program up
// by index works only while that order holds. The array's size is fixed at 128: one entry too many
// does not compile, but one too few does, and leaves a last row with programme 0 and empty texts.
struct ElementInstrument {
  // Counted from 0, as in the captions: the grand piano is 0, not 1. The rows stay within 0 to
  // 127, the range of a MIDI data byte, so the narrowing to std::uint8_t in choisir_instrument
  // loses nothing for a value taken from the table.
  int programme;
  // The names differ from one another, so a name finds a single row, but the digits in it are no
  // source for the program: N1Hammondorgan1 is program 16, N67Slapbass21 is program 37, and
  // Celesta1 does not hold its program at all. Read programme instead.
  std::string_view nom;      // the menu item's name
  // Display text with the number already in it, so nothing has to be put in front. Its layout
  // varies: " 8 - Celesta" starts with a space, and "38- Synth bass 1" has none before the dash.
  // Code that cuts the text at " - " would miss such rows.
  std::string_view legende;  // its caption
};

// One row of the family table. It has no program field: its index f is the only link to its items,
// programs 8 * f to 8 * f + 7. Row 7, "Brass (Cuivre)", covers 56 (Trumpet) to 63 (Synth. brass
// 2). Going back, program 61 gives 61 / 8 = 7 for the family and 61 % 8 = 5 for the place in it.
// Reordering the rows still compiles, but puts the items under the wrong headings.
struct FamilleInstrument {
  // The caption's letters and digits, then "1", without the "N" that most item names start with:
  // "Synth F/X" gives SynthFX1.
  std::string_view nom;
  // The views own no text. In both tables they refer to string literals, which last as long as the
  // program runs, so a row can be copied and its views kept. A row built from a temporary
  // std::string would be left dangling.
  std::string_view legende;
};

// Item k of family f stands for program 8 * f + k.
extern const std::array<ElementInstrument, 128> ELEMENTS_INSTRUMENT;
// Here extern is needed: a const object at namespace scope is otherwise local to its own source
// file, and users of the tables would not link. Both tables are built from constants alone, so
// they are filled before any dynamic initialization, and a global object in another file can read
// them in its constructor.
extern const std::array<FamilleInstrument, 16> FAMILLES_INSTRUMENT;

// What every instrument item does: the program goes into piste_courante and to the
// MIDI output, then the window repaints (its status bar names the instrument).
void choisir_instrument(int programme);
