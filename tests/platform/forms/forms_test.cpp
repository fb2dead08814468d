/*
 * Covers form validation from single validators up to the text shown to the user. Validators,
 * built directly or from specs, give a FormControl its error keys; a FormGroup combines the
 * validity and values of its controls; validationText and ValidationMessages turn error keys into
 * messages once a control is touched.
 */
#include <dorvo/forms/form_group.h>
#include <dorvo/forms/validation_messages.h>
#include <dorvo/forms/validators.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dorvo::forms;

TEST(Validators, RequiredEmailAndMaxLength)
{
    const Validator required = requiredValidator();
    EXPECT_FALSE(required.check(QVariant()));
    EXPECT_FALSE(required.check(QStringLiteral("   ")));  // empty after trimming
    EXPECT_TRUE(required.check(QStringLiteral(" a ")));
    // Zero counts as a value; only a missing or blank one fails.
    EXPECT_TRUE(required.check(0));

    const Validator email = emailValidator();
    // An empty address passes, so an optional field can use this validator alone; a mandatory one
    // adds required.
    for (const char *good : {"", "a@b.de", "first.last+tag@mail.example.com"})
        EXPECT_TRUE(email.check(QString::fromLatin1(good))) << good;
    for (const char *bad : {"plain", "a@", "@b.de", "a b@c.de", "a@b..de"})
        EXPECT_FALSE(email.check(QString::fromLatin1(bad))) << bad;

    const Validator max = maxLengthValidator(3);
    EXPECT_TRUE(max.check(QStringLiteral("abc")));
    EXPECT_FALSE(max.check(QStringLiteral("abcd")));
}

TEST(Validators, SpecsFromQml)
{
    EXPECT_EQ(validatorFromSpec(QStringLiteral("required"))->key, QStringLiteral("required"));
    const auto max = validatorFromSpec(QStringLiteral("maxLength:255"));
    ASSERT_TRUE(max);
    EXPECT_EQ(max->parameter.toInt(), 255);
    EXPECT_EQ(validatorFromSpec(QVariantMap{{QStringLiteral("maxLength"), 5}})->parameter.toInt(), 5);
    // An unknown name and a parameter that is not a number both give an empty result, so callers
    // must test it before dereferencing.
    EXPECT_FALSE(validatorFromSpec(QStringLiteral("pattern")));
    EXPECT_FALSE(validatorFromSpec(QStringLiteral("maxLength:x")));
}

TEST(FormControl, ErrorsInValidatorOrderAndTouchedState)
{
    FormControl email;
    email.setValidatorSpecs({QStringLiteral("required"), QStringLiteral("email"), QStringLiteral("maxLength:5")});
    // The errors are there as soon as the specs are set, without any change of value.
    EXPECT_EQ(email.errorKeys(), QStringList{QStringLiteral("required")});
    email.setValue(QStringLiteral("not-an-address"));
    // The text has no @ and its 14 characters exceed the limit of 5, so both keys appear, in the
    // order of the specs; required is met and drops out.
    EXPECT_EQ(email.errorKeys(), (QStringList{QStringLiteral("email"), QStringLiteral("maxLength")}));
    EXPECT_EQ(email.errors().value(QStringLiteral("maxLength")).toInt(), 5);
    // Exactly five characters long, so the limit is inclusive.
    email.setValue(QStringLiteral("a@b.c"));
    EXPECT_TRUE(email.valid());

    QSignalSpy touched(&email, &FormControl::touchedChanged);
    email.markAsTouched();
    email.markAsTouched();
    // Marking a touched control again emits nothing.
    EXPECT_EQ(touched.count(), 1);
    email.reset(QStringLiteral(""));
    EXPECT_FALSE(email.touched());
    // The reset clears the touched state but still validates the new value, and an empty string
    // fails required.
    EXPECT_TRUE(email.invalid());
}

TEST(FormGroup, SumsUpItsControls)
{
    FormGroup form;
    auto *name = new FormControl;
    name->setName(QStringLiteral("name"));
    name->setValidatorSpecs({QStringLiteral("required")});
    auto *note = new FormControl;
    note->setName(QStringLiteral("note"));
    form.addControl(name);
    form.addControl(note);
    // One invalid control is enough: name is empty but required, while note has no validators and
    // is valid.
    EXPECT_TRUE(form.invalid());
    QSignalSpy changed(&form, &FormGroup::changed);
    // Keys without a matching control are ignored, and controls that are not mentioned, such as
    // note, need not be listed.
    form.patchValue({{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("unknown"), 1}});
    EXPECT_TRUE(form.valid());
    // Only a lower bound, as one patch may be announced more than once.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(form.value().value(QStringLiteral("name")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(form.control(QStringLiteral("note")), note);
    EXPECT_EQ(form.control(QStringLiteral("nope")), nullptr);
    form.markAllAsTouched();
    EXPECT_TRUE(name->touched() && note->touched());
    delete note;  // a destroyed control leaves the group
    EXPECT_EQ(form.controls().size(), 1);
}

TEST(ValidationMessages, FieldMessagesFirstThenAppWide)
{
    // Each key is in just one of the two maps, so the results below show which map supplied the
    // text.
    const QVariantMap field{{QStringLiteral("email"), QStringLiteral("Invalid email address")}};
    const QVariantMap app{{QStringLiteral("required"), QStringLiteral("Required")}};
    const QStringList required{QStringLiteral("required")};
    EXPECT_EQ(validationText(required, false, field, app), QString());  // untouched: nothing
    EXPECT_EQ(validationText(required, true, field, app), QStringLiteral("Required"));
    EXPECT_EQ(validationText({QStringLiteral("email")}, true, field, app), QStringLiteral("Invalid email address"));
    EXPECT_EQ(validationText({}, true, field, app), QString());

    ValidationMessages messages;
    messages.setAppMessages(app);
    FormControl control;
    control.setValidatorSpecs({QStringLiteral("required")});
    // Here the error keys and the touched state are both read from the control, so the same call
    // gives a text once the control is touched.
    EXPECT_EQ(messages.errorText(&control, field), QString());
    control.markAsTouched();
    EXPECT_EQ(messages.errorText(&control, field), QStringLiteral("Required"));
}
