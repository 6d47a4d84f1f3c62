#pragma once
// Where the Windows folders of the TEF providers lie here: a drive path
// ("C:\TEF_DIAL\req\intpos.001") becomes the same folders under a
// configurable base, with "\" turned into a path join.

#include <QString>

#include <memory>

class QFile;

namespace kv {

// The user's data directory + "/kelvora/tef" unless another was set.
QString PastaBaseTEF();
// Sets the base (tests, configuration); an empty text restores the default.
void DefinePastaBaseTEF(const QString &pasta);
// A drive path goes under the base; any other path only has its "\"
// turned into "/".
QString CaminhoTEF(const QString &caminhoWindows);
// The same for a literal of the providers' defaults (Latin-1).
inline QString CaminhoTEF(const char *caminhoWindows)
{
    return CaminhoTEF(QString::fromLatin1(caminhoWindows));
}

// One desk's hold on a TEF exchange folder: the file "<folder>.kelvora-tef.lck"
// beside the folder and the folder itself, both locked exclusively while
// held. The lock file keeps the folder held when the folder is emptied or
// made again; the folder's own lock keeps it held when the lock file is
// removed; a desk takes the folder only when it gets both. The locks belong
// to the open files, so a desk that dies gives them back with its process,
// and a second component in the same process is refused like another desk.
// A holder learns at every request (when it takes the folder again) that
// one of the two was replaced and locks the new one; while the other still
// holds, no other desk gets in meanwhile. The lock file also keeps the last
// request identification drawn on the folder, so desks that take turns on
// it never draw the same one.
class TravaPastaTEF
{
public:
    explicit TravaPastaTEF(const QString &pasta);
    ~TravaPastaTEF();
    TravaPastaTEF(const TravaPastaTEF &) = delete;
    TravaPastaTEF &operator=(const TravaPastaTEF &) = delete;

    static const QString NomeArquivo;
    // The lock file of a folder.
    static QString ArquivoDaPasta(const QString &pasta);

    const QString &Pasta() const { return m_pasta; }
    bool Travada() const { return static_cast<bool>(m_arquivo); }
    // Takes the folder (nothing to do when both locks are on what is still
    // at their paths; the one replaced is locked again); false while
    // another holds it, with `ocupante` saying who ("estação ..., processo
    // ...") when its lock file says so, empty when it cannot be known. A
    // folder where the file cannot be made or locked raises
    // ERURoTEFArquivo naming it.
    bool Travar(QString &ocupante);
    void Liberar();
    // The last identification recorded on the folder when it was taken (0
    // when none), and the record of a new one while held.
    int UltimaIdentificacao() const { return m_ultima; }
    void GravaIdentificacao(int id);

private:
    void grava();
    // The open lock file (folder) is still the one at its path (same
    // device and inode).
    bool mesmoArquivo() const;
    bool mesmaPasta() const;
    // The lock file at its path opened and locked, the folder made first;
    // null when another holds it (`ocupante` then says who, when it can).
    std::unique_ptr<QFile> travaArquivo(QString &ocupante) const;
    // The folder opened and locked; -1 when another holds it.
    int travaPasta() const;
    // The last identification the open lock file records, kept when above
    // the one known.
    void leUltima();

    QString m_pasta;
    std::unique_ptr<QFile> m_arquivo;
    int m_pastaAberta = -1;
    int m_ultima = 0;
};

} // namespace kv
