// Stand-in pictures for the frames the game ships without drawn art. A frame's
// name says what it stands for ("sofa.png", "_PROP_drums_red.png",
// "nano_button_drink.png"), so the name picks a motif: a simple silhouette of
// the thing (an instrument, furniture, a coin, a drink, a hand, a spotlight)
// or, for the pieces screens are built from (panels, bars, box edges, masks),
// a plain surface. Nothing is written into the picture: the player sees the
// thing, never the file's name.
#pragma once

#include <string>

#include "Raster.h"

namespace PlaceholderArt {

enum class Motif {
    Surface,  // a panel, box edge, bar or mask: filled to its edges
    Button,
    Floor,
    Wall,
    Guitar,
    Bass,
    Drums,
    Cymbal,
    Keyboard,
    Horn,
    Microphone,
    Decks,
    Speaker,
    Desk,
    Sofa,
    Arcade,
    Spa,
    Glow,
    Spotlight,
    Sparkle,
    Fire,
    Shadow,
    Hand,
    PointingHand,       // its finger's tip at the bottom left corner
    SteepPointingHand,  // the same, coming in from above: half as wide
    Coin,
    CoinSack,
    Drink,
    Bulb,
    Star,
    SaleBadge,  // a starburst with a percent sign
    Trophy,
    Chest,
    Lyrics,
    Note,
    Rhythm,
    Polish,
    Face,
    Person,
    Record,
    Chart,
    Bubble,
    Arrow,
    Tick,
    Cross,
    Plus,
    Padlock,
    Dice,
    Truck,
    Thumb,
    Television,
    Book,
    Sign,
};

// The motif a frame's name asks for; a name that says nothing known gives a surface.
Motif MotifForName(const std::string& frameName);

// Draws the motif over a cleared image in the frame's colour. A surface or a
// button fills the image to its edges; any other motif leaves its
// surroundings transparent.
void DrawMotif(Raster& image, Motif motif, Rgb colour, const std::string& frameName);

// A frame marked plain carries no words: the game writes its own over it.
// Most are framed surfaces; a shadow stays its soft oval (a filled frame read
// as an empty dark plate), a speech bubble is a rounded body with its tail,
// and a chart icon shows a faint rising bar chart under the chart position
// written on it (a bare square said nothing).
void DrawPlain(Raster& image, Motif motif, Rgb colour, const std::string& frameName);

// A button face the screen writes its label on from row `labelTop` down: a
// rounded button in the frame's colour, and the thing its name stands for in
// white above the label, never under it.
void DrawLabelledFace(Raster& image, Rgb colour, const std::string& frameName, int labelTop);

// A musician's figure: head, hair and body in the musician's colour, over a
// card of the same colour, leaving `textTop` and below for the name.
void DrawMusicianFigure(Raster& image, Rgb colour, int textTop);

}  // namespace PlaceholderArt
