#pragma once
// A report file of the folder "RAV": named parameters, bands over the rows
// of a statement, texts bound to fields or parameters, pictures by name and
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
    // Runs the statement (its ":Name" parameters bound from the report's
    // parameters) and lays the pages out.
    std::vector<PaginaRel> Gera();

    struct Dados;

private:
    RelatorioArquivo();
    std::unique_ptr<Dados> d;
};

} // namespace kv
