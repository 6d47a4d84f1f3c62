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
// beside the folder, locked exclusively while held, so emptying the
// exchange folder never frees it. The lock belongs to the open file, so a
// desk that dies gives it back with its process, and a second component in
// the same process is refused like another desk. A holder whose file was
// removed learns it when it takes the folder again (at every request) and
// takes it again on the new file, or is refused when another desk did
// first. The file also keeps the last request identification drawn on the
// folder, so desks that take turns on it never draw the same one.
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
    // Takes the folder (nothing to do when held on the file still at the
    // lock's path; taken again when that file was replaced); false while
    // another holds it, with `ocupante` saying who ("estação ..., processo
    // ..."). A folder where the file cannot be made or locked raises
    // ERURoTEFArquivo naming it.
    bool Travar(QString &ocupante);
    void Liberar();
    // The last identification recorded on the folder when it was taken (0
    // when none), and the record of a new one while held.
    int UltimaIdentificacao() const { return m_ultima; }
    void GravaIdentificacao(int id);

private:
    void grava();
    // The open file is still the one at the lock's path (same device and
    // inode).
    bool mesmoArquivo() const;

    QString m_pasta;
    std::unique_ptr<QFile> m_arquivo;
    int m_ultima = 0;
};

} // namespace kv
