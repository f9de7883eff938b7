#include "dvd/disc_media.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/film_options.h"
#include "dvd/stop_signals.h"
#include "dvd/title_media.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

namespace {

// What ffprobe says of every film, one by one. Done when every film is one; Failed (with a
// problem for each film that is not) or Stopped otherwise.
RunResult::Status probeFilms(const FilmPlan& films, const DesignFrame& disc, const StopSignals& stop,
                             std::vector<MediaFacts>& facts, Problems& problems)
{
    RunWatch watch;
    watch.stopRequested = [&stop] { return stop.requested(); };
    RunResult::Status status = RunResult::Status::Done;
    facts.assign(films.films.size(), MediaFacts{});
    for (std::size_t i = 0; i < films.films.size(); ++i) {
        const Film& film = films.films[i];
        const ProbeResult probe = probeMedia(film.file, disc, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        if (probe.status != RunResult::Status::Done) {
            problems.push_back(Problem{ProblemKind::Refused, film.file + ": " + probe.error});
            status = RunResult::Status::Failed;
            continue;
        }
        facts[i] = probe.facts;
    }
    return status;
}

// What ffprobe says of each --menu-audio file (it must have sound) and, with `intro`, the
// --intro film (a film, as a title's), into `inputs`' sounds and intro. Done when each is one;
// Failed, with a problem naming each file that is not, or Stopped.
RunResult::Status probeMenuMedia(DiscInputs& inputs, const StopSignals& stop, Problems& problems, bool intro)
{
    RunWatch watch;
    watch.stopRequested = [&stop] { return stop.requested(); };
    RunResult::Status status = RunResult::Status::Done;
    for (DiscInputs::Sound& sound : inputs.sounds) {
        ProbeResult probe = probeMedia(sound.file, inputs.frame, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        // Sound alone is what a menu wants; a film's first sound track does as well.
        const bool sounds = probe.facts.readable && probe.facts.hasAudio && probe.facts.duration > 0;
        if (!sounds) {
            const std::string why = !probe.facts.readable ? probe.error
                                    : !probe.facts.hasAudio
                                        ? std::string("it has no sound")
                                        : std::string("ffprobe finds no length in it");
            problems.push_back(Problem{ProblemKind::Refused, "--menu-audio " + sound.request.option + ": " + sound.file + ": " + why});
            status = RunResult::Status::Failed;
            continue;
        }
        sound.facts = probe.facts;
    }
    if (intro && !inputs.intro.file.empty()) {
        const ProbeResult probe = probeMedia(inputs.intro.file, inputs.frame, watch);
        if (probe.status == RunResult::Status::Stopped || stop.requested()) {
            return RunResult::Status::Stopped;
        }
        if (probe.status != RunResult::Status::Done) {
            problems.push_back(
                Problem{ProblemKind::Refused, "--intro " + inputs.intro.option + ": " + inputs.intro.file + ": " + probe.error});
            status = RunResult::Status::Failed;
        } else {
            inputs.intro.facts = probe.facts;
        }
    }
    return status;
}

// Every chapter point must lie before the end of its film, as ffprobe measured it: a Usage
// problem for each film that has one beyond its end.
Problems checkChapterTimes(const FilmPlan& films, const std::vector<MediaFacts>& facts)
{
    Problems problems;
    for (std::size_t i = 0; i < films.films.size(); ++i) {
        if (facts[i].duration <= 0) {
            continue;
        }
        const std::string error = chapterBeyondEndError(films.films[i], std::int64_t(facts[i].duration * 1000.0));
        if (!error.empty()) {
            problems.push_back(Problem{ProblemKind::Usage, error});
        }
    }
    return problems;
}

}  // namespace

ReadMedia readMedia(DiscInputs inputs, MediaToRead what, const StopSignals& stop)
{
    ReadMedia media;
    if (what == MediaToRead::SoundsWhereProbed) {
        if (!inputs.sounds.empty() && !findTool("ffprobe").empty()) {
            media.stopped = probeMenuMedia(inputs, stop, media.problems, false) == RunResult::Status::Stopped ||
                            stop.requested();
        }
        media.inputs = std::move(inputs);
        return media;
    }
    const RunResult::Status films = probeFilms(inputs.films, inputs.frame, stop, inputs.facts, media.problems);
    media.stopped = films == RunResult::Status::Stopped || stop.requested();
    const RunResult::Status sounds =
        media.stopped ? RunResult::Status::Stopped : probeMenuMedia(inputs, stop, media.problems, true);
    media.stopped = sounds == RunResult::Status::Stopped || stop.requested();
    if (!media.stopped && films == RunResult::Status::Done && sounds == RunResult::Status::Done) {
        media.problems = checkChapterTimes(inputs.films, inputs.facts);
    }
    media.inputs = std::move(inputs);
    return media;
}

}  // namespace kestrel::dvd
