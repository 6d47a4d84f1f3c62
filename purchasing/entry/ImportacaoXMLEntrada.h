#pragma once
// The supplier's NF-e XML read into a goods entry, without the window: the
// file loaded through the NF-e component, every check of the note against
// the database written as a boxed text report (one line per finding, kind
// 0 normal, 1 error, 2 warning), the optional registration of the products
// the company does not know yet, and, after a clean check, the entry's
// header, protocol data, items with their taxes and instalments filled from
// the note.
//
// The report is a list of lines that the screen renders once into its box;
// tests read the same list. The note stays loaded until the next import, so
// that the save keeps the file.

#include "core/RotinasDominio.h"

#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

namespace kv {

struct LinhaRelatorioXML {
    QTime hora;
    QString texto;
    // 0 normal, 1 error (red text), 2 warning (yellow background).
    int tipo = 0;
    // "hh:mm:ss: " followed by the text, as the box shows it.
    QString Exibida() const;
};

// The supplier row found by the issuer's CNPJ.
struct FornecedorXML {
    int codigo = 0;
    QString nome, documento, fantasia;
};

class ImportacaoXMLEntrada
{
public:
    ImportacaoXMLEntrada();
    ~ImportacaoXMLEntrada();
    ImportacaoXMLEntrada(const ImportacaoXMLEntrada &) = delete;
    ImportacaoXMLEntrada &operator=(const ImportacaoXMLEntrada &) = delete;

    // --- what the screen gives
    int Empresa = 0;
    int Usuario = 0;
    DadosOperacao Operacao;
    // The progress bar: a new maximum (position 0), one step.
    std::function<void(int maximo)> IniciaProgresso;
    std::function<void()> Progresso;
    // A warning box (the recipient of another company, a product that could
    // not be registered).
    std::function<void(const QString &texto)> Aviso;

    // --- the working state of one import
    std::vector<LinhaRelatorioXML> Linhas;
    int Criticas = 0;
    FornecedorXML Fornecedor;

    void RegistraLinhaXML(const QString &texto, int tipo = 0);
    // Loads the file (refusing what is not an NF-e) and runs every check,
    // writing the report; true when nothing failed.
    bool CriticaXML(const QString &arquivo);
    bool ValidaNotaXMLDuplicada();
    bool ValidaDestinatarioXML();
    bool ValidaFornecedorXML();

    // The entry's datasets that a clean check fills.
    struct Destino {
        TDataSet *nota = nullptr;
        TDataSet *itens = nullptr;
        TDataSet *nfe = nullptr;
        TDataSet *parcelas = nullptr;
    };
    // The closing lines; the entry filled when its header is being inserted
    // or edited and no check failed. True when it was filled.
    bool InsereNotaXML(const Destino &d);

    // The loaded note's text, for the save to keep; empty when none.
    QString XMLCarregado() const;
    // Nothing loaded any more.
    void Descarta();

private:
    struct Nota;
    void preencheCabecalhoXML(const Destino &d);
    void preencheItensXML(const Destino &d);
    void preencheParcelasXML(const Destino &d);
    int cadastraProduto(int item);
    void passo();

    std::unique_ptr<Nota> m_nota;
    bool m_cadastraProdutos = false;
};

// The report's rules, 126 characters wide.
QString LinhaDuplaXML();
QString SeparadorDuploXML();
QString SeparadorSimplesXML();

} // namespace kv
