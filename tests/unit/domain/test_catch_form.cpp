// The catch forms' rules: suggestions and the drop-down's offer, unit conversion on save, the
// edit sheet's reading of its texts, position texts, typed coordinates, the picker's camera for a
// venue, and the pin tag selector's choice.
#include <QtTest>

#include "constants/country_config_registry.h"
#include "domain/catch_form.h"
#include "domain/location_entry.h"
#include "domain/position_text.h"

namespace {
// The species is set even for an empty string, which differs from a default Catch, where it stays
// as constructed. Suggestions must leave out both.
Catch withSpecies(const QString &species)
{
    Catch c;
    c.title = QStringLiteral("Fish");
    c.species = species;
    return c;
}

Venue venue(VenueType type, BoundaryPoints outline)
{
    Venue v;
    v.name = QStringLiteral("Shannon");
    v.type = type;
    v.latitude = 53.1;
    v.longitude = -8.2;
    v.boundaryPoints = std::move(outline);
    return v;
}
} // namespace

// The rules under test are free functions on plain values, so the slots need no form, journal or
// window and do not depend on one another. Slots ending in _data supply the rows for the slot of
// the same name.
class TestCatchForm : public QObject {
    Q_OBJECT
private slots:
    void suggestionsKeepCaseAndSortByCodeUnit()
    {
        // Six catches give three entries: both spellings of pike merge into the listed one, and
        // the empty and absent species drop out. Sorting by code unit puts capitals first, so
        // Zander comes before bream.
        const QList<Catch> catches{withSpecies("Pike"), withSpecies("pike"), withSpecies(""), withSpecies("Zander"),
                                   withSpecies("bream"), Catch{}};
        // Species letter case aside: pike is the country list's Pike.
        const QStringList suggestions = buildSuggestions(catches, CatchField::species, {"Pike"});
        QCOMPARE(suggestions, (QStringList{"Pike", "Zander", "bream"}));
        // No listed species is given here, so the most frequent spelling wins: roach twice against
        // "Roach " once, whose trailing space is ignored in grouping.
        QCOMPARE(buildSuggestions({withSpecies("roach"), withSpecies("Roach "), withSpecies("roach")},
                                  CatchField::species, {}),
                 QStringList{"roach"});
        QCOMPARE(extraOptions(suggestions, {"Pike"}), (QStringList{"Zander", "bream"}));

        Catch rigged;
        rigged.rig = QStringLiteral("Zig rig");
        QCOMPARE(extraOptions(buildSuggestions({rigged}, CatchField::rig, builtInRigs()), builtInRigs()),
                 QStringList{"Zig rig"});
    }

    void dropdownOffersEachTextOnceAndFilters()
    {
        const QStringList irish = CountryConfigRegistry().speciesForCountry(QStringLiteral("IE"));
        // The filter ignores case and finds the text inside a name. The result depends on the
        // Irish list in the registry, so adding a trout there changes this expectation.
        QCOMPARE(matchingOptions(dropdownOptions(irish, {}, {}), QStringLiteral("TRO")),
                 (QStringList{"Brown Trout", "Ferox Trout", "Sea Trout", "Sonaghan Trout"}));

        // The current value comes last unless it is already offered; duplicates keep the first.
        QCOMPARE(dropdownOptions({"Float", "Fly"}, {"Fly", "Jig"}, "Trolling"),
                 (QStringList{"Float", "Fly", "Jig", "Trolling"}));
        QCOMPARE(dropdownOptions({"Float", "Fly"}, {}, "Fly"), (QStringList{"Float", "Fly"}));
        QCOMPARE(matchingOptions({"Float", "Fly"}, QString()), (QStringList{"Float", "Fly"}));
    }

    void numberFilters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unsignedOk");
        QTest::addColumn<bool>("signedOk");
        // Unfinished input has to pass too: the empty field, a leading point and, where a sign is
        // allowed, a lone minus. A test for a complete number would block the typing of -2 at its
        // first character.
        QTest::newRow("empty") << "" << true << true;
        QTest::newRow("decimal") << "2.5" << true << true;
        QTest::newRow("leading point") << ".5" << true << true;
        QTest::newRow("second point") << "2.5." << false << false;
        QTest::newRow("letter") << "2a" << false << false;
        QTest::newRow("minus") << "-2" << false << true;
        QTest::newRow("lone minus") << "-" << false << true;
        QTest::newRow("inner minus") << "2-" << false << false;
    }
    void numberFilters()
    {
        QFETCH(QString, text);
        QFETCH(bool, unsignedOk);
        QFETCH(bool, signedOk);
        QCOMPARE(isUnsignedDecimalText(text), unsignedOk);
        QCOMPARE(isSignedDecimalText(text), signedOk);
    }

    void formSaveConvertsUnits_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("length");
        // A negative value in these two columns means that no value is expected. The test looks at
        // has_value first, so -1 is never compared with a result.
        QTest::addColumn<double>("grams");   // -1: absent
        QTest::addColumn<double>("mm");      // -1: absent
        QTest::newRow("metric") << false << "2.5" << "60" << 2500.0 << 600.0;
        // Pounds times 453.592 give grams and inches times 25.4 give millimetres: 20 in is 508 mm.
        // In metric the fields are kilograms and centimetres.
        QTest::newRow("imperial") << true << "2.5" << "20" << 2.5 * 453.592 << 508.0;
        // A weight of 0 counts as not entered on this form, while the edit sheet below keeps a
        // typed 0.
        QTest::newRow("zero and empty") << false << "0" << "" << -1.0 << -1.0;
        QTest::newRow("lone point") << false << "." << " 3 " << -1.0 << 30.0;
    }
    void formSaveConvertsUnits()
    {
        QFETCH(bool, imperial);
        QFETCH(QString, weight);
        QFETCH(QString, length);
        QFETCH(double, grams);
        QFETCH(double, mm);
        CatchFormFields fields;
        fields.title = QStringLiteral("  New Catch ");
        fields.weight = weight;
        fields.length = length;
        fields.notes = QStringLiteral("  ");
        fields.method = QStringLiteral("Trolling");
        const std::optional<CatchInput> input =
            catchInputFromForm(fields, imperial ? UnitSystem::imperial : UnitSystem::metric);
        QVERIFY(input);
        QCOMPARE(input->title, QStringLiteral("New Catch"));
        QCOMPARE(input->weightGrams.has_value(), grams >= 0);
        if (grams >= 0)
            QCOMPARE(*input->weightGrams, grams);
        QCOMPARE(input->lengthMm.has_value(), mm >= 0);
        if (mm >= 0)
            QCOMPARE(*input->lengthMm, mm);
        // Notes of blanks alone are trimmed to nothing and stored as absent, and a species that
        // was not filled in stays absent as well.
        QVERIFY(!input->description);
        QVERIFY(!input->species);
        QCOMPARE(input->method, std::optional<QString>(QStringLiteral("Trolling")));
    }

    void formSaveWithoutTitleGivesNothing()
    {
        CatchFormFields fields;
        fields.title = QStringLiteral("   ");
        // The valid weight shows that the missing title alone stops the save; blanks do not count
        // as a title.
        fields.weight = QStringLiteral("3");
        QVERIFY(!catchInputFromForm(fields, UnitSystem::metric));
    }

    void editSheetReadsItsTexts()
    {
        Catch old;
        old.id = QStringLiteral("c1");
        old.title = QStringLiteral("Big one");
        old.date = DateTime::local(2024, 5, 18, 6, 42);
        old.latitude = 53.27;
        old.longitude = -9.05;
        old.imagePaths = {QStringLiteral("photos/2024/05/c1.jpg")};
        old.weightGrams = 2500;
        old.lengthMm = 612.5;
        old.species = QStringLiteral("Pike");
        old.description = QStringLiteral("Near the reeds");

        // Weight and length in the add sheet's units, not grams and millimetres.
        const CatchEditFields shown = editFieldsOf(old, UnitSystem::metric);
        QCOMPARE(shown.weight, QStringLiteral("2.5"));
        QCOMPARE(shown.length, QStringLiteral("61.25"));
        QCOMPARE(shown.method, QString());
        // The old Catch is passed in so that id, images and the like survive a save; an unchanged
        // sheet must give back an equal object.
        QCOMPARE(editedCatch(old, shown, UnitSystem::metric), old); // nothing changed, nothing lost

        CatchEditFields edited = shown;
        // Text that is no number clears the stored value rather than keeping the old one, and
        // blank or empty texts clear theirs.
        edited.weight = QStringLiteral("abc");
        edited.length = QStringLiteral("-4");
        edited.species = QStringLiteral("  ");
        edited.method = QStringLiteral(" Fly ");
        edited.notes = QString();
        const Catch saved = editedCatch(old, edited, UnitSystem::metric);
        QVERIFY(!saved.weightGrams);
        QCOMPARE(saved.lengthMm, std::optional<double>(-40));
        QVERIFY(!saved.species);
        QCOMPARE(saved.method, std::optional<QString>(QStringLiteral("Fly")));
        QVERIFY(!saved.description);
        QCOMPARE(saved.id, old.id);
        QCOMPARE(saved.title, old.title);
        QCOMPARE(saved.date, old.date);
        QCOMPARE(saved.imagePaths, old.imagePaths);
        QCOMPARE(saved.latitude, old.latitude);

        edited.weight = QStringLiteral("0");
        edited.length = QStringLiteral("nan");
        const Catch zero = editedCatch(old, edited, UnitSystem::metric);
        QCOMPARE(zero.weightGrams, std::optional<double>(0));
        QVERIFY(!zero.lengthMm); // never a NaN into the journal

        // Imperial: pounds and inches; a text left as shown keeps the stored grams exactly.
        const CatchEditFields imperial = editFieldsOf(old, UnitSystem::imperial);
        QCOMPARE(imperial.weight, QStringLiteral("5.512"));
        QCOMPARE(imperial.length, QStringLiteral("24.11"));
        CatchEditFields typed = imperial;
        // 5.512 lb converts to about 2500.2 g, so converting an untouched text would shift the
        // stored weight. The text counts as untouched when it matches the one shown apart from
        // outer blanks, and then the 2500 g stay.
        typed.weight = QStringLiteral(" 5.512 ");
        typed.length = QStringLiteral("10");
        const Catch pounds = editedCatch(old, typed, UnitSystem::imperial);
        QCOMPARE(pounds.weightGrams, std::optional<double>(2500));
        QCOMPARE(pounds.lengthMm, std::optional<double>(254));
        typed.weight = QStringLiteral("2.5");
        QVERIFY(qAbs(*editedCatch(old, typed, UnitSystem::imperial).weightGrams - 1133.98) < 1e-9);
    }

    void journalLimitsOnTheFields_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("weightError");
        QTest::addColumn<QString>("lengthError");
        QTest::newRow("within") << "499.9" << "499.9" << false << "" << "";
        QTest::newRow("at the limit") << "500" << "500" << false << "Must be under 500 kg" << "Must be under 500 cm";
        QTest::newRow("far above") << "99999" << "1000" << false << "Must be under 500 kg" << "Must be under 500 cm";
        // 500 kg is 1102.31 lb and 500 cm is 196.85 in; the limits shown are cut to one decimal.
        // Rounding would give 196.9 in, which is 5001.26 mm and too long to store.
        QTest::newRow("imperial within") << "1102.3" << "196.8" << true << "" << "";
        QTest::newRow("imperial above") << "1102.4" << "196.9" << true << "Must be under 1102.3 lb" << "Must be under 196.8 in";
        QTest::newRow("empty or no number") << "" << "." << false << "" << "";
    }
    void journalLimitsOnTheFields()
    {
        QFETCH(QString, weight);
        QFETCH(QString, length);
        QFETCH(bool, imperial);
        QFETCH(QString, weightError);
        QFETCH(QString, lengthError);
        const UnitSystem units = imperial ? UnitSystem::imperial : UnitSystem::metric;
        // These texts and the conversion to stored units must agree: a field without an error has
        // to convert to less than 500000 g or 5000 mm.
        QCOMPARE(formWeightLimitText(weight, units), weightError);
        QCOMPARE(formLengthLimitText(length, units), lengthError);
        // What the fields accept, the journal stores.
        if (weightError.isEmpty() && formWeightGrams(weight, units))
            QVERIFY(*formWeightGrams(weight, units) < 500000);
        if (lengthError.isEmpty() && formLengthMm(length, units))
            QVERIFY(*formLengthMm(length, units) < 5000);
    }

    void positionLimits()
    {
        QCOMPARE(catchPositionLimitText(90, -180), QString());
        QCOMPARE(catchPositionLimitText(90.5, 0), QStringLiteral("Latitude must be between -90 and 90"));
        QCOMPARE(catchPositionLimitText(0, 181), QStringLiteral("Longitude must be between -180 and 180"));
        // NaN has to fail too, although it is neither below -90 nor above 90; a check for just
        // those two cases would let it pass. Both faults are reported, one per line.
        QCOMPARE(catchPositionLimitText(qQNaN(), -200),
                 QStringLiteral("Latitude must be between -90 and 90\nLongitude must be between -180 and 180"));
    }

    void typedCapitals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        // previousLength is the text's length before the edit and cursor the position after it.
        // The result is the index of the letter to capitalise, or -1 for none.
        QTest::addColumn<int>("previousLength");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("index");
        QTest::newRow("first letter") << "words" << "b" << 0 << 1 << 0;
        QTest::newRow("word after a space") << "words" << "Big p" << 4 << 5 << 4;
        QTest::newRow("inside a word") << "words" << "Big pi" << 5 << 6 << -1;
        // The text grew from 9 to 10 characters, so one was typed, and it stands just before the
        // cursor: 5 - 1 = 4.
        QTest::newRow("typed in the middle") << "words" << "Big x pike" << 9 << 5 << 4;
        QTest::newRow("capital already") << "words" << "Big P" << 4 << 5 << -1;
        QTest::newRow("digit") << "words" << "Big 2" << 4 << 5 << -1;
        // Growth by eight characters at once is a paste and is left as it came. In the next row
        // the text shrinks, so the letter before the cursor was not typed just now.
        QTest::newRow("pasted") << "words" << "big pike" << 0 << 8 << -1;
        QTest::newRow("deleted back to a word start") << "words" << "x a" << 4 << 3 << -1;
        QTest::newRow("none") << "none" << "b" << 0 << 1 << -1;
        QTest::newRow("sentence start") << "sentences" << "n" << 0 << 1 << 0;
        QTest::newRow("second word of a sentence") << "sentences" << "Nice f" << 5 << 6 << -1;
        QTest::newRow("after a full stop") << "sentences" << "Nice fish. r" << 11 << 12 << 11;
        QTest::newRow("after a question mark and two spaces") << "sentences" << "Why?  r" << 6 << 7 << 6;
        // A stop opens a new sentence only with a blank after it.
        QTest::newRow("right after the stop") << "sentences" << "Nice.r" << 5 << 6 << -1;
    }
    void typedCapitals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(int, previousLength);
        QFETCH(int, cursor);
        QFETCH(int, index);
        QCOMPARE(typedCapitalIndex(textCapitalizationFrom(mode), text, previousLength, cursor), index);
    }

    void positionTexts_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<QString>("text");
        QTest::newRow("north west") << 53.27071 << -9.05677 << QString::fromUtf8("53.2707°N, 9.0568°W");
        QTest::newRow("south east") << -33.8688 << 151.2093 << QString::fromUtf8("33.8688°S, 151.2093°E");
        QTest::newRow("rounds to 4 places") << 53.123456 << -8.5 << QString::fromUtf8("53.1235°N, 8.5000°W");
        QTest::newRow("zero") << 0.0 << 0.0 << QString::fromUtf8("0.0000°N, 0.0000°E");
        // The letter is chosen after rounding. Going by the raw sign would give 0.0000°S and
        // 0.0000°W for what is shown as zero, which counts as north and east.
        QTest::newRow("rounds to zero") << -0.00001 << -0.00004 << QString::fromUtf8("0.0000°N, 0.0000°E");
    }
    void positionTexts()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(QString, text);
        QCOMPARE(positionText(lat, lng), text);
    }

    void typedCoordinates_data()
    {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("latError");
        QTest::addColumn<QString>("lngError");
        QTest::newRow("bounds") << "90" << "-180" << "" << "";
        QTest::newRow("trimmed") << " 53.5 " << "-7.25" << "" << "";
        QTest::newRow("latitude too big") << "95" << "0" << "Must be between -90 and 90" << "";
        QTest::newRow("longitude too small") << "0" << "-180.5" << "" << "Must be between -180 and 180";
        // isSignedDecimalText lets a lone minus be typed, so this reading has to refuse it.
        QTest::newRow("lone minus") << "-" << "" << "Enter a valid number" << "Enter a valid number";
    }
    void typedCoordinates()
    {
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        QFETCH(QString, latError);
        QFETCH(QString, lngError);
        const ManualCoordinates read = readManualCoordinates(lat, lng);
        QCOMPARE(read.latitudeError, latError);
        QCOMPARE(read.longitudeError, lngError);
        // One faulty coordinate is enough to give no position at all, so a half-read pair cannot
        // be used.
        QCOMPARE(read.position.has_value(), latError.isEmpty() && lngError.isEmpty());
        if (read.position)
            QCOMPARE(read.position->latitude, lat.trimmed().toDouble());
    }

    void pickerCameraForVenues()
    {
        const Venue river = venue(VenueType::river, {{53.0, -8.0}, {53.2, -8.3}});
        QVERIFY(!pickerDrawsBoundary(river));
        const PickerCamera toRiver = pickerCameraForVenue(river);
        QVERIFY(toRiver.fit.isEmpty());
        QCOMPARE(toRiver.zoom, 13.0);
        QCOMPARE(toRiver.centre, (GeoPosition{53.1, -8.2}));

        const Venue lake = venue(VenueType::lake, {{53.0, -8.0}, {53.2, -8.3}, {53.1, -8.5}});
        QVERIFY(pickerDrawsBoundary(lake));
        // For the lake the three outline points are what the camera has to fit, with padding
        // around them, instead of a centre and a fixed zoom.
        QCOMPARE(pickerCameraForVenue(lake).fit.size(), 3);
        QCOMPARE(pickerCameraForVenue(lake).padding, 24.0);

        const QList<Venue> venues{venue(VenueType::lake, {}), lake};
        QCOMPARE(venuesMatchingName(venues, QStringLiteral("SHAN")).size(), 2);
        QCOMPARE(venuesMatchingName(venues, QStringLiteral("Derg")).size(), 0);
    }

    void pinTagChoice()
    {
        QCOMPARE(confirmPinTags({"Jetty"}), (PinTagChoice{"Jetty", {"Jetty"}}));
        // The last tag in the list becomes the first value of the choice, and the full list is
        // kept in its order.
        QCOMPARE(confirmPinTags({"Jetty", "parking"}), (PinTagChoice{"parking", {"Jetty", "parking"}}));
        QCOMPARE(placePinButtonText(0), QStringLiteral("Select at least one tag"));
        QCOMPARE(placePinButtonText(1), QStringLiteral("Place Pin (1 tag)"));
        QCOMPARE(placePinButtonText(2), QStringLiteral("Place Pin (2 tags)"));
    }

    void shortTexts()
    {
        // A distance of 0.05 km is not shown as a rounded number but as being inside the boundary.
        QCOMPARE(venueDistanceText(0.05), QStringLiteral("inside boundary"));
        QCOMPARE(venueDistanceText(2.34), QStringLiteral("2.3 km away"));
        QCOMPARE(pendingPhotosBannerTitle(1), QStringLiteral("1 photo need attention"));
        QCOMPARE(pendingPhotosBannerTitle(3), QStringLiteral("3 photos need attention"));
    }
};

// Runs without a GUI application. The moc file is included because the Q_OBJECT class is declared
// in this source file, and the link would fail without it.
QTEST_GUILESS_MAIN(TestCatchForm)
#include "test_catch_form.moc"
