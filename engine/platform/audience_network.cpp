/*
 * Carries out banner and interstitial ads for game code that holds light handles to them. The
 * network owns each ad through ads_, while a handle keeps a weak pointer, locks it for each call
 * and passes the work on to the network. An ad must finish loading before it can first be shown;
 * showing it puts up an overlay whose id leads later clicks and endings back to the ad. Results
 * reach the game through notify, which queues a callback for a later frame step. Releasing an ad
 * only marks it, and advance sweeps it out afterwards.
 */
#include "engine/platform/audience_network.h"

#include <algorithm>

namespace engine {

// --- handles ------------------------------------------------------------------------------------

namespace detail {

// A released ad still exists until the sweep, so a live weak pointer is not enough; the flag makes
// the handle go dead at once.
std::shared_ptr<AudienceAd> AudienceHandle::lock() const {
    auto ad = ad_.lock();
    return ad && !ad->released ? ad : nullptr;
}

bool AudienceHandle::live() const { return lock() != nullptr; }

// hasRegistered tells an ad that never had an owner from one whose owner has been destroyed, since
// `registered` tests false in both cases. Registering again replaces the owner.
void AudienceHandle::registerWith(GameObject& owner) {
    if (auto ad = lock()) {
        ad->registered = Ref<GameObject>(owner);
        ad->hasRegistered = true;
    }
}

void AudienceHandle::load() {
    if (auto ad = lock()) ad->network->loadAd(*ad);
}

bool AudienceHandle::isLoaded() const {
    auto ad = lock();
    return ad && ad->load.ready();
}

// 0 means that no overlay is up, or that the ad is gone.
uint32_t AudienceHandle::overlay() const {
    auto ad = lock();
    return ad ? ad->overlay : 0;
}

// Locks ad_ directly, so the id stays readable after release until the ad is swept. The reference
// points into the ad: copy it rather than keep it across frames. The static string gives a gone ad
// something to refer to.
const std::string& AudienceHandle::placementId() const {
    static const std::string none;
    auto ad = ad_.lock();
    return ad ? ad->placementId : none;
}

void AudienceHandle::release() {
    if (auto ad = lock()) ad->network->releaseAd(*ad);
}

} // namespace detail

// Also affects events already queued, because notify looks the callback up on delivery.
void AudienceBannerView::setCallbacks(AudienceBannerCallbacks callbacks) {
    if (auto ad = lock()) ad->bannerCallbacks = std::move(callbacks);
}

// Custom needs coordinates, which this overload lacks, so it does nothing; the x, y overload
// handles that case.
void AudienceBannerView::show(AudienceBannerPosition position) {
    if (position == AudienceBannerPosition::Custom) return;
    if (auto ad = lock()) ad->network->showBanner(*ad, AudienceNetwork::bannerPlacement(*ad, position), position);
}

void AudienceBannerView::show(float x, float y) {
    if (auto ad = lock())
        ad->network->showBanner(*ad, AudienceNetwork::bannerPlacement(*ad, AudienceBannerPosition::Custom, x, y),
                                AudienceBannerPosition::Custom);
}

void AudienceInterstitial::setCallbacks(AudienceInterstitialCallbacks callbacks) {
    if (auto ad = lock()) ad->interstitialCallbacks = std::move(callbacks);
}

bool AudienceInterstitial::show() {
    auto ad = lock();
    return ad && ad->network->showInterstitial(*ad);
}

// --- the network ----------------------------------------------------------------------------------

AudienceNetwork::AudienceNetwork(World& world, PlatformOverlays& overlays) : AdNetwork(world, overlays, "audience") {}

AudienceNetwork::~AudienceNetwork() = default;

AudienceNetwork* AudienceNetwork::get() {
    World* w = World::current();
    return w ? w->service<AudienceNetwork>() : nullptr;
}

// The entry in ads_ is what keeps the ad alive once this pointer and the caller's copy are gone,
// as handles hold it weakly.
AudienceNetwork::AdPtr AudienceNetwork::create(std::string_view placementId, bool interstitial) {
    auto ad = std::make_shared<detail::AudienceAd>();
    ad->network = this;
    ad->interstitial = interstitial;
    ad->placementId = std::string(placementId);
    ads_.push_back(ad);
    return ad;
}

AudienceBannerView AudienceNetwork::createBannerView(std::string_view placementId, AudienceBannerSize size) {
    AdPtr ad = create(placementId, false);
    ad->size = size;
    return AudienceBannerView(ad);
}

AudienceInterstitial AudienceNetwork::createInterstitial(std::string_view placementId) {
    return AudienceInterstitial(create(placementId, true));
}

size_t AudienceNetwork::liveAds() const {
    return static_cast<size_t>(std::count_if(ads_.begin(), ads_.end(), [](const AdPtr& a) { return !a->released; }));
}

namespace {
// The callback struct named in the member pointer selects the overload, which lets one notify
// serve both kinds of ad.
template <class M>
M& pickFrom(detail::AudienceAd& ad, M AudienceBannerCallbacks::*pick) {
    return ad.bannerCallbacks.*pick;
}
template <class M>
M& pickFrom(detail::AudienceAd& ad, M AudienceInterstitialCallbacks::*pick) {
    return ad.interstitialCallbacks.*pick;
}
} // namespace

template <class Pick, class... Args>
void AudienceNetwork::notify(detail::AudienceAd& ad, Pick pick, Args... args) {
    // The event runs later, so arguments are captured by value and the ad weakly: a queued event
    // does not prolong an ad's life.
    post([weak = ad.weak_from_this(), pick, args...] {
        AdPtr a = weak.lock();
        // Checked at delivery, not when posting. An ad that loads and is released before its event
        // goes out never reports didLoad, and an earlier callback may have destroyed the owner.
        if (!a || a->released || (a->hasRegistered && !a->registered)) return;
        // A copy: the callback may release the ad, or give it new callbacks, while it runs.
        auto callback = pickFrom(*a, pick);
        callback(args...);
    });
}

OverlayPlacement AudienceNetwork::bannerPlacement(const detail::AudienceAd& ad, AudienceBannerPosition position,
                                                  float x, float y) {
    OverlayPlacement p;
    p.width = ad.size == AudienceBannerSize::Rectangle250 ? 300 : 0; // 0: the screen's width
    // Rectangle250 gives 300 x 250, Height90 gives the screen's width x 90.
    p.height = ad.size == AudienceBannerSize::Height50 ? 50 : ad.size == AudienceBannerSize::Height90 ? 90 : 250;
    if (position == AudienceBannerPosition::Custom) {
        p.mode = OverlayPlacement::Mode::FromTopLeft;
        p.x = x;
        p.y = y;
    } else {
        p.mode = OverlayPlacement::Mode::Anchored;
        p.anchor = position == AudienceBannerPosition::Top ? AdPosition::TopCenter : AdPosition::BottomCenter;
    }
    return p;
}

void AudienceNetwork::loadAd(detail::AudienceAd& ad) {
    if (ad.released) return;
    request(ad.load, ad.placementId);
}

void AudienceNetwork::showBanner(detail::AudienceAd& ad, const OverlayPlacement& placement,
                                 AudienceBannerPosition position) {
    if (ad.released || ad.interstitial) return;
    // Comes before the ready test: a banner already on screen is moved, whatever its load state,
    // and no second overlay or impression results.
    if (ad.overlay) {
        overlays_.place(ad.overlay, placement);
        ad.position = position;
        return;
    }
    if (!ad.load.ready()) return; // a view shows nothing before it has loaded
    PlatformOverlay o = adOverlay(OverlayKind::Banner, ad.placementId, false);
    o.placement = placement;
    ad.overlay = overlays_.add(std::move(o), *this);
    ad.position = position;
    // One impression per ad, not per show: hiding and showing the banner again does not log
    // another.
    if (!ad.impressionLogged) {
        ad.impressionLogged = true;
        notify(ad, &AudienceBannerCallbacks::willLogImpression);
    }
}

bool AudienceNetwork::showInterstitial(detail::AudienceAd& ad) {
    if (ad.released || !ad.interstitial || !ad.load.ready() || !overlays_.fullScreenAdAllowed()) return false;
    // Another show needs a new load first. Banners skip this step and stay ready.
    ad.load.state = AdLoad::State::Idle; // shown once per load
    ad.overlay = overlays_.add(adOverlay(OverlayKind::Interstitial, ad.placementId, true), *this);
    notify(ad, &AudienceInterstitialCallbacks::willLogImpression);
    return true;
}

// Marks instead of erasing, because advance calls this while walking ads_ and an erase would
// invalidate its loop.
void AudienceNetwork::releaseAd(detail::AudienceAd& ad) {
    if (ad.released) return;
    if (ad.overlay) overlays_.remove(ad.overlay);
    ad.overlay = 0;
    ad.load.state = AdLoad::State::Idle;
    ad.released = true; // swept from ads_ at the next frame step; handles read it as gone now
}

// The pointers lead into separately allocated ads, so growth of ads_ does not move them; they last
// until the ad is swept.
void AudienceNetwork::collectLoads(std::vector<AdLoad*>& out) {
    for (auto& ad : ads_)
        if (!ad->released) out.push_back(&ad->load);
}

// An AdLoad does not know its ad, so the owner is found by comparing addresses.
void AudienceNetwork::loadFinished(AdLoad& load) {
    for (auto& ad : ads_) {
        if (&ad->load != &load) continue;
        bool ok = load.ready();
        if (ad->interstitial) {
            if (ok) notify(*ad, &AudienceInterstitialCallbacks::didLoad);
            else notify(*ad, &AudienceInterstitialCallbacks::didFail, std::string(kNoFill));
        } else {
            if (ok) notify(*ad, &AudienceBannerCallbacks::didLoad);
            else notify(*ad, &AudienceBannerCallbacks::didFail, std::string(kNoFill));
        }
        return;
    }
}

void AudienceNetwork::advance() {
    // An ad goes with the scene object it was registered with.
    for (auto& ad : ads_)
        if (!ad->released && ad->hasRegistered && !ad->registered) releaseAd(*ad);
    // A separate pass after the releases, so it also removes the ads released just above.
    std::erase_if(ads_, [](const AdPtr& ad) { return ad->released; });
}

// Expects a real overlay id: 0 marks an ad without an overlay and would match the first such ad.
detail::AudienceAd* AudienceNetwork::byOverlay(uint32_t id) {
    for (auto& ad : ads_)
        if (!ad->released && ad->overlay == id) return ad.get();
    return nullptr;
}

void AudienceNetwork::overlayEnded(uint32_t id, OverlayEnd how) {
    detail::AudienceAd* ad = byOverlay(id);
    if (!ad) return;
    // Cleared first so that a later show adds a new overlay instead of moving one that has ended.
    ad->overlay = 0;
    if (!ad->interstitial) return; // a banner taken away can be shown again
    // A close posts didClose and then screenDestroyed; any other ending posts screenDestroyed
    // alone.
    if (how == OverlayEnd::Closed) notify(*ad, &AudienceInterstitialCallbacks::didClose);
    notify(*ad, &AudienceInterstitialCallbacks::screenDestroyed);
}

void AudienceNetwork::overlayClicked(uint32_t id) {
    detail::AudienceAd* ad = byOverlay(id);
    if (!ad) return;
    if (ad->interstitial) notify(*ad, &AudienceInterstitialCallbacks::didClick);
    else notify(*ad, &AudienceBannerCallbacks::didClick);
}

} // namespace engine
