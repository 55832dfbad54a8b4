/*
 * Exercises a plug-in bundle from opening to unloading: factories are found by type, instances are
 * created and counted, and the executable is unloaded once nothing uses it. The fixture opens the
 * plug-in before a test; afterwards it drops its reference, unloads what is unused and asks the
 * dynamic loader whether the executable is gone. A live instance keeps the code loaded even
 * without a plug-in reference, so a test that forgets to release one fails in the teardown.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "pluginloader/CFPlugIn.h"
#include "tests/platform_bundle/fixture/FixtureInstance.h"

namespace {

CFRef<CFUUIDRef> Uuid(const char* text) {
  CFRef<CFStringRef> s(CFStringCreateWithUTF8(text));
  return CFRef<CFUUIDRef>(CFUUIDCreateFromString(s.get()));
}

const std::string kExecutable = VQPDE_FIXTURE_PLUGIN "/Contents/MacOS/Fixture";

// Asks the dynamic loader without loading anything.
bool ExecutableLoaded() {
  // RTLD_NOLOAD gives a handle just when the executable is already loaded. That handle counts as a
  // reference too, so it has to be closed or this check would itself keep the executable in
  // memory.
  void* handle = ::dlopen(kExecutable.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

class PlugInLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugIn_.reset(CFPlugInCreateWithPath(VQPDE_FIXTURE_PLUGIN, &error));
    ASSERT_TRUE(plugIn_) << error;
  }
  void TearDown() override {
    // The reference must go first, because the unload call passes over a plug-in that is still
    // held.
    plugIn_.reset();
    CFPlugInUnloadUnused();
    EXPECT_FALSE(ExecutableLoaded());
  }

  // Gives null when creation is refused. Otherwise the caller must call release on the instance,
  // or the executable stays loaded past TearDown.
  FixtureInstance* Create(const char* factory, const char* type) {
    return static_cast<FixtureInstance*>(
        CFPlugInInstanceCreate(kCFAllocatorDefault, Uuid(factory).get(), Uuid(type).get()));
  }

  CFRef<CFPlugInRef> plugIn_;
  CFRef<CFUUIDRef> factory_ = Uuid(kFixtureFactory);
};

TEST_F(PlugInLoaderTest, FindsFactoriesOfAType) {
  CFRef<CFArrayRef> all(CFPlugInFindFactoriesForPlugInType(Uuid(kFixtureType).get()));
  ASSERT_EQ(CFArrayGetCount(all.get()), 2);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(all.get(), 0), factory_.get()));
  // The factory whose function is not exported is still listed; its absence shows up when an
  // instance is requested.
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(all.get(), 1), Uuid(kFixtureMissingFactory).get()));
  CFRef<CFArrayRef> inPlugIn(CFPlugInFindFactoriesForPlugInTypeInPlugIn(Uuid(kFixtureType).get(), plugIn_.get()));
  EXPECT_EQ(CFArrayGetCount(inPlugIn.get()), 2);
  CFRef<CFArrayRef> other(CFPlugInFindFactoriesForPlugInType(Uuid(kFixtureOtherType).get()));
  EXPECT_EQ(CFArrayGetCount(other.get()), 0);
  EXPECT_TRUE(
      CFEqual(CFBundleGetIdentifier(CFPlugInGetBundle(plugIn_.get())), CFSTR("com.corvane.test.FixturePlugIn")));

  // Opening the same path again yields the plug-in object that is already open, hence the
  // comparison by pointer.
  CFRef<CFPlugInRef> again(CFPlugInCreateWithPath(VQPDE_FIXTURE_PLUGIN, nullptr));
  EXPECT_EQ(again.get(), plugIn_.get());
}

TEST_F(PlugInLoaderTest, InstancesAreCountedPerFactory) {
  FixtureInstance* a = Create(kFixtureFactory, kFixtureType);
  FixtureInstance* b = Create(kFixtureFactory, kFixtureType);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->answer(), 42);
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory_.get()), 2);
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(Uuid(kFixtureMissingFactory).get()), 0);
  a->release(a);
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory_.get()), 1);
  b->release(b);
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory_.get()), 0);
  // Removing below zero changes nothing.
  CFPlugInRemoveInstanceForFactory(factory_.get());
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory_.get()), 0);
  // A count of zero unloads nothing by itself; that takes a call to CFPlugInUnloadUnused.
  EXPECT_TRUE(CFPlugInIsLoaded(plugIn_.get()));
}

TEST_F(PlugInLoaderTest, RefusedRequestsGiveNullAndCountNothing) {
  struct Case {
    const char* name;
    const char* factory;
    const char* type;
  } cases[] = {
      {"type the plug-in does not make", kFixtureFactory, kFixtureOtherType},
      {"factory function not exported", kFixtureMissingFactory, kFixtureType},
      {"unknown factory", "00000000-0000-0000-0000-000000000001", kFixtureType},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Create(c.factory, c.type), nullptr) << c.name;
    // A refused creation that still raised the count would keep the executable loaded for good.
    EXPECT_EQ(CFPlugInGetInstanceCountForFactory(Uuid(c.factory).get()), 0) << c.name;
  }
  EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, nullptr, Uuid(kFixtureType).get()), nullptr);
  EXPECT_EQ(CFPlugInGetInstanceCountForFactory(factory_.get()), 0);
}

TEST_F(PlugInLoaderTest, ExecutableStaysLoadedWhileAnInstanceLives) {
  FixtureInstance* instance = Create(kFixtureFactory, kFixtureType);
  ASSERT_NE(instance, nullptr);
  plugIn_.reset();
  CFPlugInUnloadUnused();
  // This has to be an ASSERT: calling into the instance after its code was unloaded would crash.
  ASSERT_TRUE(ExecutableLoaded());
  EXPECT_EQ(instance->answer(), 42);

  // The plug-in's own code removes the last instance; unloading waits until it has returned.
  instance->release(instance);
  EXPECT_TRUE(ExecutableLoaded());
  CFPlugInUnloadUnused();
  EXPECT_FALSE(ExecutableLoaded());
}

TEST_F(PlugInLoaderTest, ReopenedWhileAnInstanceLivesKeepsOnePlugIn) {
  FixtureInstance* instance = Create(kFixtureFactory, kFixtureType);
  ASSERT_NE(instance, nullptr);
  // A plain pointer that holds no reference. The live instance keeps the plug-in in place, so the
  // second open must find this same object.
  CFPlugInRef held = plugIn_.get();
  plugIn_.reset();
  plugIn_.reset(CFPlugInCreateWithPath(VQPDE_FIXTURE_PLUGIN, nullptr));
  EXPECT_EQ(plugIn_.get(), held);
  instance->release(instance);
  CFPlugInUnloadUnused();
  // With the instance gone, the reopened reference alone must protect the plug-in from being
  // unloaded.
  EXPECT_TRUE(CFPlugInIsLoaded(plugIn_.get()));
}

TEST(PlugInOpenTest, BadBundlesAreRefusedWithAReason) {
  // The second string is a fragment the error must contain, so that a refusal points at its own
  // cause.
  struct Case {
    std::string path;
    std::string named;
  } cases[] = {
      {VQPDE_TEST_DATA "/bundles/Corrupt.bundle", "Corrupt.bundle/Contents/Info.plist"},
      {VQPDE_TEST_DATA "/bundles/Fixture.bundle", "no CFBundleExecutable"},
      {VQPDE_TEST_DATA "/bundles/NoSuch.plugin", "NoSuch.plugin"},
  };
  for (const auto& c : cases) {
    std::string error;
    CFRef<CFPlugInRef> plugIn(CFPlugInCreateWithPath(c.path, &error));
    EXPECT_FALSE(plugIn) << c.path;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

}  // namespace
