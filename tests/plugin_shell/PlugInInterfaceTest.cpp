/*
 * Checks how the plug-in's two factories hand out objects and count them, and what its executable
 * exports. A factory makes an instance with a reference count, and querying that instance for the
 * pane interface gives separate objects with counts and function tables of their own. Factories
 * also keep a number of living instances, which the direct tests compare with its value
 * beforehand. The loader test goes the same way through the registered bundle, and the last test
 * compares the symbols nm finds with the export map.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "bundle/CFBundle.h"
#include "pde/PDEPlugIn.h"
#include "plugin/PlugInInterface.h"
#include "pluginloader/CFPlugIn.h"

namespace {

using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

// A factory function with the ID under which its instances are counted.
struct PaneFactory {
  const char* name;
  Factory factory;
  const char* factoryID;
  friend void PrintTo(const PaneFactory& p, std::ostream* os) { *os << p.name; }
};

// The temporary string lives until the end of the full expression, long enough for the UUID to be
// made from it. The caller gets an owning reference.
CFRef<CFUUIDRef> UUID(const char* text) {
  return CFRef<CFUUIDRef>(CFUUIDCreateFromString(CFRef<CFStringRef>(CFStringCreateWithUTF8(text)).get()));
}

// Works because the table pointer is the first thing in an instance.
IUnknownFunctions* FunctionsOf(void* instance) { return *static_cast<IUnknownFunctions**>(instance); }

class PlugInInterfaceTest : public ::testing::TestWithParam<PaneFactory> {
 protected:
  // The type's UUID is a temporary that is released after the factory returns, so the factory
  // cannot count on the caller to keep it.
  void* Make() { return GetParam().factory(kCFAllocatorDefault, UUID(kPDEPrinterDriverTypeIDString).get()); }
  CFIndex Instances() { return CFPlugInGetInstanceCountForFactory(UUID(GetParam().factoryID).get()); }
  // The ID goes over as plain bytes, by value, so the temporary UUID need not outlive the call.
  static PlugInResult Query(void* instance, const char* interfaceID, void** out) {
    return FunctionsOf(instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(UUID(interfaceID).get()), out);
  }
};

TEST_P(PlugInInterfaceTest, FactoryMakesACountedInstanceOfItsOwnFactory) {
  CFIndex before = Instances();
  void* instance = Make();
  ASSERT_NE(instance, nullptr);
  auto* self = static_cast<PlugInInstance*>(instance);
  // The table is part of the instance itself, not one shared by several instances.
  EXPECT_EQ(self->interface, &self->functions);
  EXPECT_EQ(self->functions.reserved, nullptr);
  EXPECT_EQ(self->refCount, 1u);
  EXPECT_TRUE(CFEqual(self->factoryID, UUID(GetParam().factoryID).get()));
  EXPECT_EQ(Instances(), before + 1);

  // Releasing to zero gives back exactly the one instance it counted.
  EXPECT_EQ(FunctionsOf(instance)->AddRef(instance), 2u);
  EXPECT_EQ(FunctionsOf(instance)->Release(instance), 1u);
  // Going from two references to one leaves the factory's number alone; only the release to zero
  // lowers it.
  EXPECT_EQ(Instances(), before + 1);
  EXPECT_EQ(FunctionsOf(instance)->Release(instance), 0u);
  EXPECT_EQ(Instances(), before);
}

// The pane interface ID is a valid UUID but names an interface, not a plug-in type. A refused
// request must not raise the number of instances either.
TEST_P(PlugInInterfaceTest, FactoryRefusesOtherTypes) {
  CFIndex before = Instances();
  EXPECT_EQ(GetParam().factory(kCFAllocatorDefault, UUID(kPDEPaneInterfaceIDString).get()), nullptr);
  EXPECT_EQ(GetParam().factory(kCFAllocatorDefault, nullptr), nullptr);
  EXPECT_EQ(Instances(), before);
}

TEST_P(PlugInInterfaceTest, BaseInterfaceIsTheInstanceItselfWithOneMoreCount) {
  void* instance = Make();
  void* base = nullptr;
  // Called directly because this ID is already in byte form, while the helper takes text.
  ASSERT_EQ(FunctionsOf(instance)->QueryInterface(instance, kIUnknownInterfaceBytes, &base), 0);
  EXPECT_EQ(base, instance);
  EXPECT_EQ(static_cast<PlugInInstance*>(instance)->refCount, 2u);
  // Two releases, one for the reference from the factory and one for the reference from the query.
  FunctionsOf(instance)->Release(instance);
  FunctionsOf(instance)->Release(instance);
}

TEST_P(PlugInInterfaceTest, EachPaneQueryGivesANewObjectAndLeavesTheInstanceCount) {
  void* instance = Make();
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(Query(instance, kPDEPaneInterfaceIDString, &first), 0);
  ASSERT_EQ(Query(instance, kPDEPaneInterfaceIDString, &second), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  auto* a = static_cast<PMPlugInHeaderInterface*>(first);
  auto* b = static_cast<PMPlugInHeaderInterface*>(second);
  EXPECT_EQ(a->refCount, 1u);
  EXPECT_EQ(b->refCount, 1u);
  EXPECT_NE(a->functions, b->functions);
  // Pane objects hold no reference on their maker, unlike the base interface, which adds one.
  EXPECT_EQ(static_cast<PlugInInstance*>(instance)->refCount, 1u);

  // The interface objects outlive the instance that made them.
  EXPECT_EQ(FunctionsOf(instance)->Release(instance), 0u);
  for (auto* object : {a, b}) {
    const PDEPaneFunctions* f = object->functions;
    // The entries have different signatures, so they are cast to one pointer type to go through a
    // single loop.
    for (auto entry : {reinterpret_cast<const void*>(f->Retain), reinterpret_cast<const void*>(f->Release),
                       reinterpret_cast<const void*>(f->GetAPIVersion), reinterpret_cast<const void*>(f->Prologue),
                       reinterpret_cast<const void*>(f->Initialize), reinterpret_cast<const void*>(f->Sync),
                       reinterpret_cast<const void*>(f->GetSummaryText), reinterpret_cast<const void*>(f->Open),
                       reinterpret_cast<const void*>(f->Close), reinterpret_cast<const void*>(f->Terminate)})
      EXPECT_NE(entry, nullptr);
    // Release wants the address of a pointer and sets that pointer to null. It drops the sole
    // reference here, so f is not to be used afterwards.
    PMPlugInHeaderInterface* held = object;
    auto release = f->Release;
    release(&held);
  }
}

TEST_P(PlugInInterfaceTest, UnknownInterfaceGivesNullAndNoInterface) {
  void* instance = Make();
  // Starts as a valid pointer, so that finding null afterwards proves the failed query wrote it.
  void* out = instance;
  // The factory accepts this ID as a type, but the instance does not offer it as an interface.
  EXPECT_EQ(Query(instance, kPDEPrinterDriverTypeIDString, &out), kPlugInNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(static_cast<PlugInInstance*>(instance)->refCount, 1u);
  FunctionsOf(instance)->Release(instance);
}

TEST_P(PlugInInterfaceTest, InterfaceObjectCountsAndNullsTheCallersPointer) {
  void* instance = Make();
  void* out = nullptr;
  ASSERT_EQ(Query(instance, kPDEPaneInterfaceIDString, &out), 0);
  FunctionsOf(instance)->Release(instance);
  auto* object = static_cast<PMPlugInHeaderInterface*>(out);
  // The table goes with the object, so keep the entries.
  auto retain = object->functions->Retain;
  auto release = object->functions->Release;

  // Retain returns a status, not the new count as AddRef does, so the count is read from the
  // object.
  EXPECT_EQ(retain(object), 0);
  EXPECT_EQ(object->refCount, 2u);
  EXPECT_EQ(retain(nullptr), 0);

  PMPlugInHeaderInterface* caller = object;
  EXPECT_EQ(release(&caller), 0);
  EXPECT_EQ(caller, nullptr);  // even though one count remains
  EXPECT_EQ(object->refCount, 1u);
  // The release above cleared this pointer, so it is set again for the reference that remains.
  caller = object;
  EXPECT_EQ(release(&caller), 0);  // freed; ASan reports a leak otherwise
  EXPECT_EQ(caller, nullptr);
  // Both a pointer that is already null and no pointer at all are accepted, with success as the
  // result.
  EXPECT_EQ(release(&caller), 0);
  EXPECT_EQ(release(nullptr), 0);
}

TEST_P(PlugInInterfaceTest, GetAPIVersionReportsOneZeroOneZeroForAnyObject) {
  void* instance = Make();
  void* out = nullptr;
  ASSERT_EQ(Query(instance, kPDEPaneInterfaceIDString, &out), 0);
  FunctionsOf(instance)->Release(instance);
  auto* object = static_cast<PMPlugInHeaderInterface*>(out);
  // The second round passes no object: the answer must not depend on one.
  for (PMPlugInHeaderInterface* target : {object, static_cast<PMPlugInHeaderInterface*>(nullptr)}) {
    // The nines make sure that all four fields are really written, the zeros included.
    PMPlugInAPIVersion version{9, 9, 9, 9};
    EXPECT_EQ(object->functions->GetAPIVersion(target, &version), 0);
    EXPECT_EQ(version.buildVersionMajor, 1u);
    EXPECT_EQ(version.buildVersionMinor, 0u);
    EXPECT_EQ(version.baseVersionMajor, 1u);
    EXPECT_EQ(version.baseVersionMinor, 0u);
  }
  // Copied out first, since releasing the object takes its table along.
  auto release = object->functions->Release;
  release(&object);
}

TEST_P(PlugInInterfaceTest, ReleaseOfNullOrExhaustedInstanceChangesNothing) {
  void* instance = Make();
  IUnknownFunctions* f = FunctionsOf(instance);
  EXPECT_EQ(f->AddRef(nullptr), 0u);
  EXPECT_EQ(f->Release(nullptr), 0u);
  CFIndex before = Instances();
  // Forces a spent count while the memory still exists. Release must stay at zero instead of
  // wrapping round, and must not take a second instance off the factory's number.
  static_cast<PlugInInstance*>(instance)->refCount = 0;
  EXPECT_EQ(f->Release(instance), 0u);
  EXPECT_EQ(Instances(), before);
  // Puts the real count back so that the last release can free the instance.
  static_cast<PlugInInstance*>(instance)->refCount = 1;
  f->Release(instance);
}

INSTANTIATE_TEST_SUITE_P(Panes, PlugInInterfaceTest,
                         ::testing::Values(PaneFactory{"jba", VQPDEPluginFactoryJBA, VQPDE_FACTORY_UUID_JBA},
                                           PaneFactory{"printType", VQPDEPluginFactoryPrintType,
                                                       VQPDE_FACTORY_UUID_PRINTTYPE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the real loader, as the print dialog loads the bundle.
TEST(PlugInLoaderTest, BothFactoriesLoadThroughTheBundlesRegistration) {
  std::string error;
  CFRef<CFPlugInRef> plugIn(CFPlugInCreateWithPath(VQPDE_BUNDLE_DIR, &error));
  ASSERT_TRUE(plugIn) << error;
  CFRef<CFArrayRef> factories(
      CFPlugInFindFactoriesForPlugInTypeInPlugIn(UUID(kPDEPrinterDriverTypeIDString).get(), plugIn.get()));
  ASSERT_EQ(CFArrayGetCount(factories.get()), 2);

  for (const char* factoryID : {VQPDE_FACTORY_UUID_JBA, VQPDE_FACTORY_UUID_PRINTTYPE}) {
    SCOPED_TRACE(factoryID);
    CFRef<CFUUIDRef> factory = UUID(factoryID);
    // The refusal of a wrong type must come through the loader too, as a null instance.
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, factory.get(), UUID(kPDEPaneInterfaceIDString).get()),
              nullptr);

    void* instance =
        CFPlugInInstanceCreate(kCFAllocatorDefault, factory.get(), UUID(kPDEPrinterDriverTypeIDString).get());
    ASSERT_NE(instance, nullptr);
    // An absolute number, unlike in the tests above: it holds only if tests run earlier in the
    // same process released their instances.
    EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory.get()), 1);
    void* out = instance;
    // A factory's ID identifies neither a type nor an interface, so the query must fail and clear
    // the pointer.
    EXPECT_EQ(FunctionsOf(instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(factory.get()), &out),
              kPlugInNoInterface);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(FunctionsOf(instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(UUID(kPDEPaneInterfaceIDString).get()),
                                                    &out),
              0);
    auto* pane = static_cast<PMPlugInHeaderInterface*>(out);
    PMPlugInAPIVersion version{};
    EXPECT_EQ(pane->functions->GetAPIVersion(pane, &version), 0);
    EXPECT_EQ(version.buildVersionMajor, 1u);
    auto release = pane->functions->Release;
    release(&pane);
    // The pane object is already gone, and the instance still had its single reference.
    EXPECT_EQ(FunctionsOf(instance)->Release(instance), 0u);
    EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory.get()), 0);
  }
}

// The bundle's executable exports what exports.map lists, and nothing else.
TEST(BundleExportsTest, ExactlyTheNamesOfTheExportMap) {
  std::ifstream map(VQPDE_SOURCE_DIR "/src/plugin/exports.map");
  ASSERT_TRUE(map);
  std::set<std::string> intended;
  bool global = false;
  // Reads the map line by line: "global:" turns collecting on, "local:" turns it off, and a line
  // such as "Name;" in between adds Name. A name must stand on its own line, and a wildcard does
  // not match the pattern.
  for (std::string line; std::getline(map, line);) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(^\s*(global|local)\s*:)")))
      global = m[1] == "global";
    else if (global && std::regex_search(line, m, std::regex(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*;)")))
      intended.insert(m[1]);
  }
  // Without this, a map that yielded no names could agree with an empty symbol list.
  ASSERT_FALSE(intended.empty());

  // Looks at the dynamic symbols, and at defined ones alone, so functions the bundle merely
  // imports do not count.
  std::string command = "nm -D --defined-only '" VQPDE_BUNDLE_DIR "/Contents/MacOS/VQPDE'";
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> exported;
  std::array<char, 512> line{};
  while (fgets(line.data(), int(line.size()), nm)) {
    char type = 0;
    char name[400] = {};
    // Skips the address, then reads type and name: "0000000000001139 T Name" gives T and Name. The
    // limit of 399 leaves room for the ending zero in the buffer.
    if (std::sscanf(line.data(), "%*s %c %399s", &type, name) == 2) exported.insert(name);
  }
  // A failed nm shows up here as an error of its own, not as a difference between the sets.
  ASSERT_EQ(pclose(nm), 0);
  // Comparing the sets catches both a listed name that is not exported and an exported one that is
  // not listed.
  EXPECT_EQ(exported, intended);
}

}  // namespace
