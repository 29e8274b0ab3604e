/*
 * Checks the run-time type names of TObject, the instance tests of TClassRef and the EHnxError
 * family. An EHnxError carries a number, an origin class name and, for an empty message, a text
 * built from the number.
 */
#include "foundation/hnx_object.h"

#include <gtest/gtest.h>

#include "foundation/hnx_exceptions.h"

namespace hnx {
namespace test {

class TKappa240 : public TComponent {};
class TKappa240Special : public TKappa240 {};
template <class T>
class TBox : public TObject {};

}  // namespace test

namespace {

TEST(ClassName, DynamicTypeWithoutNamespace) {
  test::TKappa240Special special;
  const TObject& asBase = special;
  EXPECT_EQ(asBase.ClassName(), "TKappa240Special");
  EXPECT_EQ(ClassNameOf(typeid(test::TKappa240)), "TKappa240");
  EXPECT_EQ(ClassNameOf(typeid(TComponent)), "TComponent");
  // Only the outer namespace is removed; the template argument keeps its full name.
  EXPECT_EQ(test::TBox<test::TKappa240>().ClassName(), "TBox<hnx::test::TKappa240>");
  EXPECT_EQ(ClassNameOf(typeid(int)), "int");
}

TEST(ClassRef, InstanceOfClassOrDescendant) {
  const TClassRef ref = ClassRef<test::TKappa240>();
  EXPECT_EQ(ref.name, "TKappa240");
  test::TKappa240Special special;
  TComponent other;
  // Descendants count as instances; unrelated classes and null do not.
  EXPECT_TRUE(ref.IsInstance(&special));
  EXPECT_FALSE(ref.IsInstance(&other));
  EXPECT_FALSE(ref.IsInstance(nullptr));
}

TEST(EHnxError, EmptyMessageShowsTheNumber) {
  // The number appears as eight upper-case hex digits of its 32-bit form, so -1 is FFFFFFFF and
  // 1004 is 000003EC.
  const std::pair<int32_t, const char*> cases[] = {
      {-1, "hnx Program Error No. FFFFFFFF"},   {-2, "hnx Program Error No. FFFFFFFE"},
      {255, "hnx Program Error No. 000000FF"},  {0, "hnx Program Error No. 00000000"},
      {1004, "hnx Program Error No. 000003EC"},
  };
  for (const auto& [number, text] : cases) {
    const EHnxError e(static_cast<const TObject*>(nullptr), "", number);
    EXPECT_STREQ(e.what(), text);
    EXPECT_EQ(e.ErrorNumber(), number);
  }
}

TEST(EHnxError, OriginAndFamily) {
  test::TKappa240 origin;
  const EHnxError withOrigin(&origin, "Saving failed", 1000);
  EXPECT_STREQ(withOrigin.what(), "Saving failed");
  EXPECT_EQ(withOrigin.OriginClass(), "TKappa240");
  // A null origin and an empty name both give "<unknown>"; a name given as text is used as it
  // stands.
  EXPECT_EQ(EHnxError(static_cast<const TObject*>(nullptr), "x", 1).OriginClass(), "<unknown>");
  EXPECT_EQ(EHnxError(std::string(), "x", 1).OriginClass(), "<unknown>");
  EXPECT_EQ(EHnxError("TDBMachines", "x", 1).OriginClass(), "TDBMachines");

  EXPECT_EQ(EIFeatureError(&origin, "").ErrorNumber(), -1);
  EXPECT_EQ(EIHackError(&origin, "").ErrorNumber(), -2);
  try {
    // Caught through its EHnxError base, EIDBError keeps the numbered fallback text.
    throw EIDBError(&origin, "", -1);
  } catch (const EHnxError& e) {
    EXPECT_STREQ(e.what(), "hnx Program Error No. FFFFFFFF");
  }
}

}  // namespace
}  // namespace hnx
