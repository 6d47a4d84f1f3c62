#pragma once
// A report file of the folder "RAV": named parameters, bands over the rows
// of a statement of its own or of the caller's datasets (its named data
// connections), texts bound to fields or parameters, pictures by name and
// lines, laid out on the report layer. The format is described in the
// README. Files come from outside the program: a file that is not one of
// ours (a document type declaration, an entity, an unknown element or a
// size past the limit) is refused with a message naming it.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QImage;
class TDataSet;
class TDatabase;

namespace kv {

struct PaginaRel;

class RelatorioArquivo
{
public:
    ~RelatorioArquivo();
    RelatorioArquivo(const RelatorioArquivo &) = delete;
    RelatorioArquivo &operator=(const RelatorioArquivo &) = delete;

    // Reads and checks the file; raises when it cannot.
    static std::unique_ptr<RelatorioArquivo> Carrega(const QString &caminho);

    QString Titulo() const;
    // Parameters keep their last value until set again.
    void DefineParametro(const QString &nome, const QString &valor);
    QString Parametro(const QString &nome) const;
    // True when the report has a picture of that name.
    bool TemFigura(const QString &nome) const;
    void CarregaFigura(const QString &nome, const QImage &imagem);
    // The names of the data connections the file's bands read, and the
    // dataset each reads (names compared without regard to case; not
    // owned, and read without being changed).
    QStringList Conexoes() const;
    void DefineConexao(const QString &nome, TDataSet *dados);
    bool TemConexao(const QString &nome) const;
    // Runs the file's statement on the database (its ":Name" marks bound
    // from the report's parameters), reads the connections and lays the
    // pages out. A connection the file reads and nobody gave raises, as
    // does a field its data lack. The datasets are back on their rows
    // afterwards.
    std::vector<PaginaRel> Gera(TDatabase *banco = nullptr);

    struct Dados;

private:
    RelatorioArquivo();
    std::unique_ptr<Dados> d;
};

} // namespace kv
