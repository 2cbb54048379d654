/*
 * Makes up short song titles from weighted word lists, steered by a genre key and a theme key. The
 * lists live in two constant arrays, nouns and adjectives, and each array is indexed by key in a
 * map that is filled the first time it is needed. A title is built by rolling for a pattern, then
 * drawing each word from the genre list, the theme list or, failing both, the general list. Titles
 * over the length limit are thrown away and rolled again, with a last pattern that is sure to fit.
 * Pointers handed out, to lists and to words, refer to constant data and stay valid throughout the
 * run.
 */
#include "Source/Game/Content/SongTitles.h"

#include <cstdlib>
#include <map>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/RulesRandom.h"

namespace Tunemoor {

namespace {

// Each list keeps to its weight, and no word needs escaping inside an XML
// attribute. The nouns stay within 17 bytes so that "The " plus any noun is
// a valid title.
const TitleWordList kTitleNouns[] = {
    {"general",
     238,
     {"Baboon",    "King",      "Queen",     "Prince",     "Lolcat",     "Donkey",     "Heart",
      "Mirror",    "Window",    "Ocean",     "River",      "Mountain",   "Shadow",     "Fire",
      "Rain",      "Thunder",   "Moon",      "Sun",        "Star",       "Garden",     "Castle",
      "Kitchen",   "Telephone", "Pancake",   "Robot",      "Pirate",     "Wizard",     "Tiger",
      "Lemon",     "Bicycle",   "Sandwich",  "Ghost",      "Angel",      "Devil",      "Secret",
      "Promise",   "Letter",    "Diary",     "Highway",    "Island",     "Volcano",    "Candle",
      "Clock",     "Mystery",   "Dream",     "Rocket",     "Jungle",     "Desert",     "Bridge",
      "Tower",     "Anchor",    "Compass",   "Lighthouse", "Umbrella",   "Balloon",    "Penguin",
      "Giraffe",   "Banana",    "Spoon",     "Teapot",     "Typewriter", "Jukebox",    "Carnival",
      "Circus",    "Harbour",   "Lantern",   "Feather",    "Diamond",    "Summer",     "Winter",
      "Autumn",    "Morning",   "Midnight",  "Tomorrow",   "Yesterday",  "Stranger",   "Neighbour",
      "Hero",      "Villain",   "Doctor",    "Professor",  "Teacher",    "Sailor",     "Soldier",
      "Farmer",    "Baker",     "Dancer",    "Ladder",     "Hammer",     "Crown",      "Throne",
      "Pillow",    "Blanket",   "Sofa",      "Elevator",   "Escalator",  "Sidewalk",   "Alley",
      "Rooftop",   "Basement",  "Attic",     "Chimney",    "Puddle",     "Snowman",    "Scarecrow",
      "Butterfly", "Dragonfly", "Hurricane", "Tornado",    "Avalanche",  "Earthquake", "Souvenir",
      "Postcard",  "Ticket",    "Suitcase",  "Passport",   "Waltz",      "Lullaby",    "Echo",
      "Whisper",   "Riddle",    "Puzzle",    "Marble",     "Pebble",     "Crystal",    "Velvet",
      "Satin",     "Cactus",    "Orchid",    "Sunflower",  "Cherry",     "Peach",      "Coconut",
      "Waffle",    "Muffin",    "Cupcake",   "Pretzel",    "Noodle",     "Dumpling",   "Omelette"}},
    {"urban", 27, {"Street",   "Block",  "Hood",    "Corner", "Crew",     "Hustle",   "Beat",
                   "Mic",      "Subway", "Boombox", "Cypher", "Graffiti", "Sneakers", "Tower",
                   "Concrete", "Avenue", "Flow",    "Rhyme",  "Hustler",  "Skyline"}},
    {"disco",
     32,
     {"Boogie", "Glitter", "Mirrorball", "Platform", "Groove", "Roller Rink", "Sequin", "Saturday Night",
      "Nightclub", "Strobe", "Dancefloor", "Hustle", "Funkytown", "Polyester", "Sparkle", "Spotlight",
      "Bell Bottoms"}},
    {"worldmusic", 58, {"Drum",     "Sitar",    "Desert",   "Caravan", "Monsoon",    "Market",  "Bazaar",
                        "Savannah", "Fiesta",   "Carnival", "Lagoon",  "Rainforest", "Harvest", "Village",
                        "Temple",   "Festival", "Spice",    "Journey", "Oasis",      "Tribe"}},
    {"metal", 54, {"Skull",  "Blade",   "Hammer",   "Dragon",  "Inferno", "Doom",    "Iron",  "Steel",
                   "Chains", "Thunder", "Warlord",  "Serpent", "Crypt",   "Abyss",   "Raven", "Storm",
                   "Throne", "Wraith",  "Ragnarok", "Anvil",   "Axe",     "Cauldron"}},
    {"rock", 188, {"Alabama",  "Amp",           "Angel",   "Animals",    "Anthem",    "Axe",      "Highway",
                   "Thunder",  "Rebel",         "Riff",    "Stage",      "Encore",    "Roadie",   "Guitar",
                   "Jukebox",  "Outlaw",        "Tornado", "Stadium",    "Crowd",     "Legend",   "Engine",
                   "Whiskey",  "Desert",        "Canyon",  "Hurricane",  "Lightning", "Motorway", "Freeway",
                   "Lighter",  "Heartbreaker",  "Leather", "Boots",      "Roadhouse", "Wildfire", "Bonfire",
                   "Mountain", "Rollercoaster", "Rocket",  "Earthquake", "Volcano"}},
    {"pop", 64, {"Heartbeat", "Crush",     "Kiss",     "Sugar",    "Candy",    "Bubblegum", "Rainbow",
                 "Sunshine",  "Superstar", "Selfie",   "Summer",   "Party",    "Popstar",   "Valentine",
                 "Diary",     "Glitter",   "Princess", "Daydream", "Lollipop", "Balloon"}},
    {"country", 43, {"Truck",   "Barn",     "Rodeo",   "Saddle", "Cowboy", "Whiskey",    "Porch",
                     "Prairie", "Railroad", "Tractor", "Horse",  "Boots",  "Honky Tonk", "Sunset",
                     "Creek",   "Banjo",    "Fiddle",  "Mama",   "Daddy",  "Jailhouse",  "Hayride"}},
    {"punk",
     45,
     {"Riot", "Anarchy", "Safety Pin", "Mohawk", "Chaos", "Squat", "Rebel", "Spit", "Garage", "Dole Queue",
      "Brick", "Mosh Pit", "Noise", "Skate Park", "Fanzine", "Landlord", "Traffic Warden"}},
    {"shoes",
     29,
     {"Shoe", "Boots", "Sneakers", "Sandals", "Slippers", "Loafers", "Stilettos", "Trainers", "Wellies",
      "Flip Flops", "Brogues", "Moccasins", "Clogs", "High Heels", "Laces"}},
    {"cars",
     44,
     {"Cadillac", "Engine", "Highway", "Motor", "Hot Rod", "Convertible", "Pickup", "Racer", "Garage",
      "Gearbox", "Exhaust", "Wheels", "Headlights", "Turbo", "Speedway", "Roadster", "Limo", "Minivan",
      "Taxi"}},
    {"fun",
     35,
     {"Party", "Picnic", "Funfair", "Roller Coaster", "Playground", "Bouncy Castle", "Holiday", "Sleepover",
      "Trampoline", "Water Slide", "Karaoke", "Pillow Fight", "Treasure Hunt", "Tickle", "Giggle"}},
    {"girls names", 169, {"Alice",  "Amy",   "Anna",  "Barbara", "Betty",   "Carla",   "Carol",  "Chloe",
                          "Daisy",  "Dolly", "Donna", "Eleanor", "Ella",    "Emily",   "Emma",   "Grace",
                          "Hannah", "Holly", "Ivy",   "Jane",    "Jenny",   "Jessica", "Jolene", "Josie",
                          "Julia",  "Kate",  "Laura", "Lily",    "Linda",   "Lola",    "Lucy",   "Maggie",
                          "Maria",  "Mary",  "Molly", "Nancy",   "Natalie", "Nina",    "Olivia", "Peggy",
                          "Polly",  "Rita",  "Rosie", "Roxanne", "Ruby",    "Sally",   "Sarah",  "Sophie",
                          "Stella", "Susie", "Wendy", "Zoe"}},
    {"animals", 143, {"Aardvark", "Badger",    "Beaver",     "Camel",    "Cat",      "Cheetah", "Chicken",
                      "Cow",      "Crocodile", "Deer",       "Dog",      "Dolphin",  "Donkey",  "Duck",
                      "Eagle",    "Elephant",  "Ferret",     "Flamingo", "Fox",      "Frog",    "Giraffe",
                      "Goat",     "Gorilla",   "Guinea Pig", "Hamster",  "Hedgehog", "Hippo",   "Horse",
                      "Kangaroo", "Koala",     "Lemur",      "Lion",     "Llama",    "Lobster", "Monkey",
                      "Moose",    "Octopus",   "Otter",      "Owl",      "Panda",    "Parrot",  "Penguin",
                      "Pig",      "Rabbit",    "Raccoon",    "Rhino",    "Seal",     "Shark",   "Sheep",
                      "Sloth",    "Snail",     "Squirrel",   "Swan",     "Tiger",    "Toad",    "Tortoise",
                      "Walrus",   "Weasel",    "Whale",      "Wolf",     "Wombat",   "Yak",     "Zebra"}},
    {"beingtough",
     33,
     {"Fist", "Knuckles", "Brawl", "Bruiser", "Champion", "Tough Guy", "Heavyweight", "Knockout", "Muscle",
      "Boss", "Enforcer", "Bulldog", "Gladiator"}},
    {"dance", 65, {"Dancefloor", "Rhythm", "Groove",   "Bassline", "Beat",   "Club",       "Party",
                   "Rave",       "Strobe", "Sweat",    "Shuffle",  "Spin",   "Move",       "Tempo",
                   "Heartbeat",  "Pulse",  "Midnight", "Weekend",  "Anthem", "Floorfiller"}},
    {"loss", 48, {"Tears",     "Goodbye", "Farewell", "Rain",      "Heartache",  "Memory",  "Ghost",
                  "Emptiness", "Silence", "Grave",    "Letter",    "Photograph", "Regret",  "Sorrow",
                  "Autumn",    "Shadow",  "Ashes",    "Yesterday", "Funeral",    "Mourning"}},
    {"monsters",
     26,
     {"Monster", "Zombie", "Vampire", "Werewolf", "Mummy", "Ghoul", "Goblin", "Troll", "Ogre", "Creature",
      "Swamp Thing", "Yeti", "Bigfoot", "Kraken", "Cyclops", "Banshee"}},
    {"mysticism",
     35,
     {"Crystal Ball", "Tarot", "Oracle", "Prophecy", "Rune", "Spell", "Potion", "Amulet", "Talisman", "Aura",
      "Mystic", "Shaman", "Temple", "Incense", "Moonstone", "Seance", "Pendulum"}},
    {"fear",
     23,
     {"Nightmare", "Terror", "Scream", "Shiver", "Panic", "Darkness", "Phobia", "Dread", "Spider", "Basement",
      "Footsteps", "Fright"}},
    {"politics",
     19,
     {"Election", "Senator", "Parliament", "Ballot", "President", "Protest", "Minister", "Campaign", "Speech",
      "Scandal"}},
    {"patriotism",
     30,
     {"Flag", "Anthem", "Homeland", "Nation", "Country", "Soldier", "Eagle", "Liberty", "Glory", "Motherland",
      "Heroes", "Victory"}},
    {"flying",
     21,
     {"Wings", "Sky", "Cloud", "Jet", "Airplane", "Glider", "Kite", "Balloon", "Pilot", "Runway", "Propeller",
      "Skydiver"}},
    {"life", 14, {"Life", "Birth", "Journey", "Destiny", "Growing Up", "Family", "Lifetime", "Heartbeat"}},
    {"clothes",
     24,
     {"Jacket", "Jeans", "Scarf", "Hat", "Tuxedo", "Leather", "Coat", "Bow Tie", "Miniskirt", "Sweater",
      "Cardigan", "Sunglasses", "Raincoat"}},
    {"boasting",
     52,
     {"Champion", "Winner", "Legend", "Boss", "Big Shot", "Player", "Superstar", "Top Dog", "Mogul", "Bling",
      "Gold Chain", "Millionaire", "Trophy", "Crown", "Hall of Fame", "Number One"}},
    {"running",
     31,
     {"Runner", "Marathon", "Sprint", "Getaway", "Escape", "Finish Line", "Road", "Footsteps", "Race",
      "Chase", "Fugitive", "Outrun"}},
    {"space", 42, {"Alien",     "Asteroids", "Astronaut", "Astronomy", "Atmosphere", "Comet",
                   "Galaxy",    "Nebula",    "Orbit",     "Planet",    "Rocket",     "Satellite",
                   "Spaceship", "Starship",  "Supernova", "Telescope", "Universe",   "Mars",
                   "Jupiter",   "Saturn",    "Moonbase",  "Black Hole"}},
    {"bollywood",
     24,
     {"Monsoon", "Masala", "Maharaja", "Princess", "Palace", "Elephant", "Wedding", "Bazaar", "Mango",
      "Tiger", "Sari", "Dancer"}},
    {"freedom",
     24,
     {"Freedom", "Liberty", "Escape", "Open Road", "Horizon", "Wings", "Breakout", "Revolution", "Jailbreak",
      "Highway", "Independence", "Sky"}},
    {"ska",
     26,
     {"Rude Boy", "Trombone", "Checkerboard", "Skank", "Upstroke", "Pork Pie Hat", "Dancehall", "Trojan",
      "Scooter", "Porkpie", "Suit"}},
    {"jazz",
     43,
     {"Saxophone", "Trumpet", "Speakeasy", "Bourbon", "Cigar", "Blue Note", "Swing", "Bebop", "Trio",
      "Quartet", "Nightcap", "Martini", "Harlem", "Smoke", "Piano", "Bass Line", "Velvet Lounge", "Scat",
      "Improvisation"}},
    {"reggae",
     41,
     {"Rastaman", "Dub", "Island", "Kingston", "Sunshine", "Zion", "Lion", "Riddim", "Sound System",
      "Babylon", "Jamaica", "Palm Tree", "Dreadlocks", "Harmony"}},
    {"electronica",
     24,
     {"Synth", "Sequencer", "Oscillator", "Circuit", "Pixel", "Laser", "Robot", "Computer", "Modem", "Signal",
      "Algorithm", "Waveform"}},
    {"folk",
     43,
     {"Fiddle", "Ballad", "Meadow", "Willow", "Shepherd", "Harvest", "Tavern", "Village", "Wanderer",
      "Minstrel", "Lantern", "Ploughman", "Spinning Wheel", "Green Hill", "River"}},
    {"rainbows",
     42,
     {"Rainbow", "Unicorn", "Sparkle", "Sunbeam", "Butterfly", "Glitter", "Cloud", "Candy", "Daisy", "Bubble",
      "Lollipop", "Dream", "Prism", "Pony"}},
    {"crime",
     27,
     {"Heist", "Getaway", "Mugshot", "Bandit", "Robber", "Gangster", "Detective", "Jailbird", "Alibi",
      "Outlaw", "Hitman", "Stickup", "Safecracker"}},
    {"brit pop",
     32,
     {"Parklife", "Pub", "Bus Stop", "Council Estate", "Seaside", "Kebab", "Chip Shop", "Terrace",
      "Rainy Day", "Queen", "Tea", "Lad", "Bank Holiday"}},
    {"funk",
     40,
     {"Groove", "Bassline", "Funk", "Soul Brother", "Boogie", "Afro", "Platform Shoes", "Booty", "Jive",
      "Strut", "Mothership", "Funky Drummer"}},
    {"blues",
     31,
     {"Crossroads", "Railroad", "Whiskey", "Mississippi", "Harmonica", "Delta", "Levee", "Jailhouse",
      "Midnight Train", "Hellhound", "Bottleneck", "Moonshine", "Catfish", "Juke Joint"}},
};

// Adjectives for the patterns that use one. A theme may have nouns but no list here: "space" is
// such a key, and an adjective for it then comes from the genre or general list. The 17-byte bound
// on nouns is not needed for these words, because the fallback title contains no adjective. As
// with the nouns, a weight must not be smaller than the number of words in its list, or the last
// words could not be reached when drawing.
const TitleWordList kTitleAdjectives[] = {
    {"general",
     729,
     {"Evil",       "Blueberry", "Vanilla",  "Boston",      "Mercury",    "Sunshine",   "Broken",
      "Golden",     "Silver",    "Crazy",    "Lonely",      "Electric",   "Midnight",   "Secret",
      "Wild",       "Beautiful", "Lost",     "Frozen",      "Burning",    "Hidden",     "Sweet",
      "Bitter",     "Dangerous", "Little",   "Big",         "Fake",       "Silent",     "Lucky",
      "Dirty",      "Shiny",     "Purple",   "Crimson",     "Velvet",     "Cosmic",     "Rusty",
      "Sleepy",     "Hungry",    "Angry",    "Happy",       "Sad",        "Jealous",    "Naughty",
      "Invisible",  "Magnetic",  "Atomic",   "Plastic",     "Paper",      "Glass",      "Wooden",
      "Crystal",    "Neon",      "Tropical", "Arctic",      "Western",    "Eastern",    "Northern",
      "Southern",   "Ancient",   "Modern",   "Final",       "First",      "Last",       "Endless",
      "Restless",   "Reckless",  "Fearless", "Hopeless",    "Careless",   "Perfect",    "Strange",
      "Weird",      "Wicked",    "Holy",     "Sacred",      "Royal",      "Rebel",      "Savage",
      "Gentle",     "Tender",    "Bright",   "Dark",        "Empty",      "Heavy",      "Lazy",
      "Rainy",      "Stormy",    "Sunny",    "Windy",       "Cloudy",     "Misty",      "Foggy",
      "Dusty",      "Muddy",     "Sticky",   "Fuzzy",       "Funky",      "Groovy",     "Jazzy",
      "Spicy",      "Salty",     "Sugar",    "Honey",       "Cinnamon",   "Peppermint", "Chocolate",
      "Strawberry", "Cherry",    "Lemon",    "Orange",      "Scarlet",    "Emerald",    "Sapphire",
      "Diamond",    "Platinum",  "Copper",   "Iron",        "Steel",      "Chrome",     "Turbo",
      "Super",      "Mega",      "Ultra",    "Hyper",       "Magic",      "Mystic",     "Psychic",
      "Lunar",      "Solar",     "Stellar",  "Galactic",    "Digital",    "Analog",     "Robotic",
      "Mechanical", "Clockwork", "Vintage",  "Retro",       "Classic",    "Baby",       "Mama's",
      "Daddy's",    "Ain't No",  "Me Vs.",   "Yesterday's", "Tomorrow's", "Forgotten",  "Stolen",
      "Borrowed",   "Blue",      "Red",      "Green",       "Yellow",     "Black",      "White",
      "Pink",       "Grey"}},
    {"urban",
     27,
     {"Street", "Urban", "Downtown", "Uptown", "Concrete", "Hustling", "Fresh", "Fly", "Ghetto", "Gritty",
      "Smooth", "Real", "Raw", "Flashy", "Midnight"}},
    {"disco",
     25,
     {"Disco", "Funky", "Groovy", "Glitter", "Sparkling", "Shimmering", "Boogie", "Saturday", "Mirrorball",
      "Electric", "Dancing", "Hot", "Sequined"}},
    {"world music",
     46,
     {"Tropical", "Desert", "Monsoon", "Distant", "Golden", "Spicy", "Ancient", "Wandering", "Tribal",
      "Sacred", "Sunlit", "Rainforest", "Island", "Faraway"}},
    {"metal",
     34,
     {"Bloody", "Brutal", "Dead", "Infernal", "Iron", "Steel", "Dark", "Unholy", "Savage", "Molten", "Raging",
      "Black", "Doomed", "Frozen", "Cursed", "Grim"}},
    {"rock", 145, {"Rocking", "Rolling",  "Loud",     "Wild",    "Electric",  "Thundering", "Screaming",
                   "Burning", "Restless", "Rebel",    "Highway", "Roadhouse", "Outlaw",     "Heavy",
                   "Raw",     "Southern", "Stadium",  "Rusty",   "Dirty",     "Reckless",   "Fast",
                   "Crazy",   "Runaway",  "Midnight", "Whiskey"}},
    {"pop",
     46,
     {"Sweet", "Pretty", "Sugar", "Candy", "Shiny", "Sparkly", "Bubblegum", "Perfect", "Lovely", "Dreamy",
      "Crazy", "Summer", "Teenage", "Pink", "Happy", "Lucky"}},
    {"country",
     23,
     {"Lonesome", "Dusty", "Country", "Rodeo", "Whiskey", "Muddy", "Ol'", "Backroad", "Barefoot", "Southern",
      "Honky Tonk", "Hometown"}},
    {"punk",
     41,
     {"Angry", "Rotten", "Snotty", "Filthy", "Anarchic", "Broke", "Bored", "Riotous", "Spiky", "Toxic",
      "Teenage", "Loud", "Messy", "Rebel", "Ripped", "Sick"}},
    {"shoes",
     27,
     {"Leather", "Suede", "Dancing", "Running", "Shiny", "Muddy", "Platform", "Pointy", "Worn Out", "Comfy",
      "Squeaky", "Sparkly"}},
    {"cars",
     20,
     {"Fast", "Turbo", "Chrome", "Supercharged", "Racing", "Speeding", "Vintage", "Rusty", "Cruising",
      "Revving"}},
    {"fun",
     18,
     {"Fun", "Playing", "Laughing", "Grinning", "Joyous", "Hilarious", "Silly", "Giggling", "Bouncy", "Goofy",
      "Cheeky"}},
    {"dance", 87, {"Dancing",  "Spinning", "Jumping",   "Shaking",  "Pumping",  "Moving", "Grooving",
                   "Bouncing", "Sweaty",   "All Night", "Midnight", "Weekend",  "Club",   "Hands Up",
                   "Dizzy",    "Electric", "Pulsing",   "Hypnotic", "Euphoric", "Body"}},
    {"being tough",
     17,
     {"Tough", "Hard", "Mean", "Rough", "Bad", "Unbreakable", "Bulletproof", "Fearless", "Ironclad",
      "Brawling"}},
    {"loss",
     24,
     {"Lonely", "Lost", "Broken", "Empty", "Fading", "Forgotten", "Departed", "Grieving", "Tearful",
      "Missing", "Hollow", "Gone"}},
    {"freedom",
     26,
     {"Free", "Wild", "Unchained", "Open", "Liberated", "Soaring", "Boundless", "Untamed", "Runaway",
      "Rising"}},
    {"monsters",
     42,
     {"Monstrous", "Hairy", "Slimy", "Scaly", "Undead", "Hungry", "Creeping", "Howling", "Lurking", "Giant",
      "Toothy", "Swamp", "Grave"}},
    {"mysticism",
     24,
     {"Mystic", "Magic", "Enchanted", "Spellbound", "Ancient", "Astral", "Cosmic", "Psychic", "Spiritual",
      "Hidden"}},
    {"fear",
     28,
     {"Scary", "Haunted", "Creepy", "Spooky", "Terrified", "Frightened", "Trembling", "Shivering", "Dreadful",
      "Nervous", "Paranoid"}},
    {"bollywood",
     21,
     {"Bollywood", "Masala", "Monsoon", "Royal", "Golden", "Spicy", "Dancing", "Mumbai", "Saffron",
      "Jasmine"}},
    {"ska", 21, {"Rude", "Skanking", "Checkered", "Two Tone", "Bouncing", "Upbeat", "Offbeat", "Pressure"}},
    {"jazz",
     34,
     {"Cool", "Smooth", "Smoky", "Blue", "Swinging", "Bebop", "Late Night", "Velvet", "Mellow", "Sultry",
      "Sophisticated", "Dapper"}},
    {"reggae",
     29,
     {"Irie", "Natty", "Dread", "Roots", "Rasta", "Sunny", "Kingston", "Island", "Easy", "Dubwise",
      "Mellow"}},
    {"electronica",
     27,
     {"Digital", "Synthetic", "Electronic", "Binary", "Pixelated", "Glitchy", "Robotic", "Laser", "Virtual",
      "Modular", "Analog"}},
    {"folk",
     38,
     {"Rolling", "Green", "Wandering", "Rambling", "Olde", "Country", "Merry", "Wild", "Mountain", "Weeping",
      "Misty", "Gentle"}},
    {"rainbows",
     32,
     {"Rainbow", "Colourful", "Sparkling", "Shimmering", "Glittery", "Magical", "Fluffy", "Happy", "Sunny",
      "Candy", "Bright", "Dreamy"}},
    {"crime",
     26,
     {"Wanted", "Guilty", "Crooked", "Shady", "Dodgy", "Stolen", "Masked", "Notorious", "Innocent",
      "Undercover", "Dirty"}},
    {"brit pop",
     32,
     {"London", "Brighton", "Liverpool", "Manchester", "Northern", "Working", "Cool", "Swinging", "Rainy",
      "Suburban", "Seaside", "Common"}},
    {"funk",
     32,
     {"Funky", "Groovy", "Super", "Bad", "Slick", "Greasy", "Smooth", "Nasty", "Strutting", "Cosmic",
      "Soulful", "Tight"}},
    {"blues",
     25,
     {"Blue", "Lowdown", "Lonesome", "Weary", "Muddy", "Drunken", "Broke", "Rainy", "Midnight", "Mississippi",
      "Worried"}},
};

using TitleTable = std::map<std::string, const TitleWordList*>;

// Fills a key-to-list map from one of the arrays. Taking the array by reference lets the compiler
// deduce its length N, so a list added to an array is indexed without a count to update.
template <size_t N>
void BuildTable(TitleTable& table, const TitleWordList (&lists)[N]) {
    // A table with entries has been filled already, so every call after the first ends here and
    // the accessors below can call this freely.
    if (!table.empty()) return;
    // Stores the address of the array element, which is why the loop variable is a reference. Keys
    // must be unique within an array: for a repeated key the later list would replace the earlier
    // one in the map, though both would still appear in the full listing.
    for (const TitleWordList& list : lists) table[list.key] = &list;
}

// Gives access to the noun index and fills it on first use. Code that wants the map goes through
// here, so it cannot see it empty.
TitleTable& BuildTitleNouns() {
    // Being static, the map survives between calls, and the returned reference stays good.
    static TitleTable table;
    BuildTable(table, kTitleNouns);
    return table;
}

// The same on-demand index for adjectives. It is a separate map because both arrays use keys such
// as "rock" and "general" for different lists.
TitleTable& BuildTitleAdjectives() {
    static TitleTable table;
    BuildTable(table, kTitleAdjectives);
    return table;
}

// Looks a key up by exact match, so case and spaces count. It uses find rather than operator[],
// which would add a null entry for each unknown key and does not work on a const map.
const TitleWordList* Find(const TitleTable& table, const std::string& key) {
    auto it = table.find(key);
    // A miss becomes null, which PickWord relies on to move on to its next choice.
    return it == table.end() ? nullptr : it->second;
}

// Collects the addresses of all lists in array order. Walking the map instead would give them
// sorted by key.
template <size_t N>
std::vector<const TitleWordList*> ListsOf(const TitleWordList (&lists)[N]) {
    std::vector<const TitleWordList*> all;
    // The reference makes this the address of the array element, the same one the map holds, so
    // pointers from either source can be compared.
    for (const TitleWordList& list : lists) all.push_back(&list);
    return all;
}

// Draws one word from a noun or adjective table. Two rolls decide whether the genre list and the
// theme list take part, and a third picks a position in the lists that do. The function makes
// these three draws on every path, so a change to their number or order alters the titles that a
// given random sequence produces.
const char* PickWord(const TitleTable& table, const std::string& genreKey, const std::string& themeKey) {
    // Null means that the list takes no part, either because the roll left it out or because no
    // list has that key.
    const TitleWordList* genre = nullptr;
    // Remainders 21 to 99 let the genre in, which is 79 of 100; with 0 to 20 it is left out even
    // if its list exists.
    if (RulesRand() % 100 >= 21) {
        genre = Find(table, genreKey);
        // A genre without its own list borrows that of its super genre. The name is turned into a
        // key first, since the map is searched by key. This second search can miss too, and genre
        // then stays null.
        if (genre == nullptr) genre = Find(table, NameToKey(GetSuperGenre(genreKey.c_str())));
    }
    const TitleWordList* theme = nullptr;
    // The limit is written differently but gives the same 79 in 100 as for the genre. The roll is
    // made whatever happened above, so both lists can take part at once.
    if (RulesRand() % 100 > 20) theme = Find(table, themeKey);
    // With neither list in play, the general one steps in. Both tables have a "general" entry and
    // must keep it: without it the total weight below would be zero and the remainder undefined.
    // For keys that do have lists, both rolls leave them out in about 4 of 100 cases (0.21 x
    // 0.21).
    if (genre == nullptr && theme == nullptr) genre = Find(table, "general");

    // An absent list counts as weight 0, so the same arithmetic serves for one list or two.
    const int genreWeight = genre ? genre->weight : 0;
    const int themeWeight = theme ? theme->weight : 0;
    // The two weights are laid end to end and one position is picked on that line. With the noun
    // lists "rock" (188) and "cars" (44) the total is 232, so rock is chosen for 188 positions in
    // 232 and cars for 44.
    int pick = RulesRand() % (genreWeight + themeWeight);
    const TitleWordList* list = genre;
    // Positions past the genre's share belong to the theme and are counted again from zero. In the
    // example above, 200 becomes 12 within the cars list. With the genre absent its share is 0, so
    // every position lands here; with the theme absent none does, so list is never null.
    if (pick >= genreWeight) {
        pick -= genreWeight;
        list = theme;
    }
    // Weights exceed word counts, so the position wraps round the list. Position 12 of the 19 car
    // nouns is "Headlights", and 42 wraps to 4, "Hot Rod". Words at the front can get one more
    // turn than the rest: with weight 44, the first six come up at three positions and the others
    // at two. A list must hold at least one word, or this remainder would be undefined.
    return list->words[static_cast<size_t>(pick) % list->words.size()];
}

}  // namespace

// Returns the noun list with exactly this key, or null. Unlike the drawing of words, it does not
// fall back to a super genre or to the general list.
const TitleWordList* FindTitleNouns(const std::string& key) {
    return Find(BuildTitleNouns(), key);
}

// Returns null for a key that has nouns only, so a hit in FindTitleNouns does not promise one
// here.
const TitleWordList* FindTitleAdjectives(const std::string& key) {
    return Find(BuildTitleAdjectives(), key);
}

// For callers that go through every list rather than ask for one by key.
const std::vector<const TitleWordList*>& AllTitleNounLists() {
    // Built on the first call and constant afterwards, so callers may keep the reference.
    static const std::vector<const TitleWordList*> all = ListsOf(kTitleNouns);
    return all;
}

// The adjective counterpart, in the order of its own array. The two listings differ in length and
// order, so an index into one does not match the other.
const std::vector<const TitleWordList*>& AllTitleAdjectiveLists() {
    static const std::vector<const TitleWordList*> all = ListsOf(kTitleAdjectives);
    return all;
}

// Draws a noun with the genre and theme rolls made afresh, so two nouns of one title can come from
// different lists, or turn out to be the same word.
const char* PickTitleNoun(const std::string& genreKey, const std::string& themeKey) {
    return PickWord(BuildTitleNouns(), genreKey, themeKey);
}

// The same draw on the adjective table. A key known only to the noun table simply counts as absent
// here.
const char* PickTitleAdjective(const std::string& genreKey, const std::string& themeKey) {
    return PickWord(BuildTitleAdjectives(), genreKey, themeKey);
}

// Rolls a pattern, fills it with words and repeats until the result is 1 to 21 bytes long. Out of
// 100, adjective-noun gets 30, "The" adjective-noun 30, and the other four patterns 10 each. Those
// are the odds for one attempt; since long results are rejected, finished titles lean towards the
// shorter patterns.
std::string SongTitleGenerator(const std::string& genreKey, const std::string& themeKey) {
    std::string title;
    // The empty title makes the loop run at least once. The size is counted in bytes: "Blueberry
    // Telephone" has 19 and is kept, while "The Invisible Typewriter" has 24 and is rolled again.
    for (int attempt = 1; title.empty() || title.size() > 21; ++attempt) {
        // This is drawn on every attempt, even when the next line replaces it; skipping it would
        // shift the draws that follow. An adjective-noun attempt therefore uses seven draws: one
        // here and three for each word.
        int r = RulesRand() % 100;
        // From the third attempt the last pattern is forced. "The " takes 4 bytes and a noun at
        // most 17, which makes 21 and always passes, so the loop ends after three attempts at the
        // latest. A longer noun would break that guarantee.
        if (attempt >= 3) r = 99;
        // Words are drawn left to right, so each branch spells its order.
        if (r < 30) {
            // Each pattern starts with an assignment, which wipes the title rejected by the
            // previous attempt; only what follows is appended.
            title = PickTitleAdjective(genreKey, themeKey);
            title += " ";
            title += PickTitleNoun(genreKey, themeKey);
        } else if (r < 40) {
            // "The " and the space leave 16 bytes for the two nouns together.
            title = "The ";
            title += PickTitleNoun(genreKey, themeKey);
            title += " ";
            title += PickTitleNoun(genreKey, themeKey);
        } else if (r < 50) {
            // Without the article, the two nouns may share 20 bytes.
            title = PickTitleNoun(genreKey, themeKey);
            title += " ";
            title += PickTitleNoun(genreKey, themeKey);
        } else if (r < 80) {
            // The adjective and noun have 16 bytes between them, so this pattern is rejected more
            // often than the same pair without "The ".
            title = "The ";
            title += PickTitleAdjective(genreKey, themeKey);
            title += " ";
            title += PickTitleNoun(genreKey, themeKey);
        } else if (r < 90) {
            // The tightest pattern: "The " and " of " use 8 bytes, leaving 13 for both nouns. "The
            // Queen of Snowman" fits with 20, and "The Lighthouse of Rain" fails with 22.
            title = "The ";
            title += PickTitleNoun(genreKey, themeKey);
            title += " of ";
            title += PickTitleNoun(genreKey, themeKey);
        } else {
            // Reached by rolls of 90 to 99 and by the forced 99. It must stay the branch that 99
            // selects, because no other pattern is certain to fit.
            title = "The ";
            title += PickTitleNoun(genreKey, themeKey);
        }
    }
    return title;
}

}  // namespace Tunemoor
