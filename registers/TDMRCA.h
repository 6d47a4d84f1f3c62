#pragma once
// The representative statements: one query per statement tab of the
// representative register (his customers, open titles and their totals by
// collection type, returns and returns by reason, exchanges, receivables
// under his own responsibility, bonus invoices), the fixed report datasets,
// the statements' builders, their totals and summary texts, the listings
// handed to the report run and the exports.
//
// Created once at program start and kept to the end; the register drives it
// while open and closes its statement queries when it closes. Every
// statement takes the current company and the representative as bound
// parameters, and every code typed in a filter is bound too.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TDMRCA : public QObject
{
    Q_OBJECT
public:
    explicit TDMRCA(QObject *parent = nullptr);
    ~TDMRCA() override;

    TQuery QueryCli;
    TDataSource dsCli;
    TQuery QueryTit;
    TDataSource dsTit;
    TQuery QueryTitCob;
    TDataSource dsTitCob;
    TQuery QueryNFDev;
    TDataSource dsNFDev;
    TQuery QueryDevMot;
    TDataSource dsDevMot;
    TQuery QueryTroca;
    TDataSource dsTroca;
    TQuery QCart;
    TDataSource DSCart;
    TQuery QueryBon;
    TDataSource DsBon;
    // Report datasets only: the representatives' list and the detail of
    // the debit and credit of orders and invoices.
    TQuery QRelacao;
    TDataSource DsRelacao;
    TQuery QDCPed;
    TDataSource DsDCPed;
    TQuery QDCFat;
    TDataSource DsDCFat;

    // A date range of a filter; with `qualquerData`, or no column chosen, it
    // adds nothing.
    struct Periodo {
        bool qualquerData = true;
        QDate inicio;
        QDate fim;
    };

    // A statement and its values, bound in order of appearance.
    struct Comando {
        QString sql;
        QVariantList valores;
    };

    // "Carteira de Clientes".
    struct FiltroClientes {
        int situacao = 0;          // 0 "Ativo", 1 "Inativo"
        bool somenteBloqueados = false;
        QString localidade;        // code as typed
        int ordem = 0;             // 0 "Parceiro", 1 "Localidade"
        bool crescente = true;
    };
    // "Títulos em Aberto".
    struct FiltroTitulos {
        int status = -1;           // item of the "Status" combo; -1 none chosen
        int data = 0;              // 0 "D.Lanc", 1 "D.Venc"
        Periodo periodo;
        QString cliente;
        QString cobranca;
        int ordem = 0;             // 0 "D.Venc", 1 "Parceiro", 2 "Valor"
        bool crescente = true;
    };
    // "Devoluções".
    struct FiltroDevolucoes {
        Periodo periodo;           // on the issue date
        int ordem = 0;             // 0 "Dt.Emissão", 1 "Parceiro", 2 "Valor"
        bool crescente = true;
    };
    // "Trocas" and "Bonificações".
    struct FiltroNotas {
        int data = 0;              // 0 "Dt.Emissão", 1 "Dt.Lançamento", 2 "Dt.Saída", 3 none
        Periodo periodo;
        int ordem = 0;             // 0 "Dt.Emissão", 1 "Parceiro", 2 "Valor"
        bool crescente = true;
        QString percentualDesconto; // as typed in "% Desconto"
    };
    // "Cobrança Em Carteira".
    struct FiltroCarteira {
        int situacao = 0;          // 0 "Todos", 1 "Em Aberto", 2 "Quitadas"
        int data = 0;              // 0 "D.Lanc.", 1 "D.Venc.", 2 "D.Emi."
        Periodo periodo;
        QString cliente;
        QString cobranca;
        int ordem = 0;             // 0 "D.Venc", 1 "Parceiro", 2 "Valor"
        bool crescente = true;
    };

    // The items of the "Status" combo of the titles tab, in order.
    static const QStringList &ItensStatus();

    // The statements, for the current company and the representative.
    static Comando SqlClientes(int rca, const FiltroClientes &filtro);
    static Comando SqlTitulos(int empresa, int rca, const FiltroTitulos &filtro);
    static Comando SqlTitulosCobranca(int empresa, int rca, const FiltroTitulos &filtro);
    static Comando SqlDevolucoes(int empresa, int rca, const FiltroDevolucoes &filtro);
    static Comando SqlTrocas(int empresa, int rca, bool bonificacoes, const FiltroNotas &filtro);
    static Comando SqlCarteira(int empresa, int rca, const FiltroCarteira &filtro);
    // The line of a date range on that column; empty when the range is any
    // date or the column is empty.
    static QString LinhaPeriodo(const QString &coluna, const Periodo &periodo);

    // The row count and totals of the last selection of a tab, and the
    // summary text it shows.
    struct Totais {
        int quantidade = 0;
        kv::Decimal valor;
        kv::Decimal percentual;
        kv::Decimal desconto;
        kv::Decimal total;
        QString resumo;
    };
    Totais TotaisClientes, TotaisTitulos, TotaisDevolucoes, TotaisTrocas, TotaisCarteira, TotaisBonificacoes;

    // The selections: close the query, set its statement and values, open
    // it, count and sum, and return to the first row. The titles open their
    // totals by collection type too, and the returns their list by reason.
    void SelecionaClientes(int rca, const FiltroClientes &filtro);
    void SelecionaTitulos(int rca, const FiltroTitulos &filtro);
    void SelecionaDevolucoes(int rca, const FiltroDevolucoes &filtro);
    void SelecionaTrocas(int rca, const FiltroNotas &filtro);
    void SelecionaBonificacoes(int rca, const FiltroNotas &filtro);
    void SelecionaCarteira(int rca, const FiltroCarteira &filtro);

    // The exchange and bonus summary: count label and count to 18 columns,
    // "Valor: ", "Desconto: " and "Total: " each to 25, every piece padded
    // with blanks and cut to its width.
    static QString ResumoNotas(const QString &rotulo, const Totais &totais);
    // The percentage typed in a "% Desconto" box; 0 when empty; a text that
    // is no number is refused ("Valor inválido para o campo").
    static kv::Decimal PercentualDigitado(const QString &texto);

    // The printed listings.
    enum class Listagem {
        Clientes,
        Titulos,
        TitulosResumido,
        TitulosCobranca,
        Devolucoes,
        Trocas,
        Carteira,
        Bonificacoes,
    };
    // The representative on screen, for the listings' heading.
    struct Vendedor {
        QString nome;
        QString codigo;
        QString celular;
    };
    // Refuses an empty grid ("Não há o que ser Impresso"), then hands the
    // report file, with the heading and the listing's own parameters, to the
    // report run over the grid's dataset. The rows and totals are those of
    // the last selection.
    void Imprime(Listagem listagem, const Vendedor &vendedor);
    // The report file, dataset and parameters of a listing.
    static QString ArquivoListagem(Listagem listagem);
    TDataSet *DadosListagem(Listagem listagem);
    void ParametrosListagem(Listagem listagem, const Vendedor &vendedor, QStringList &nomes,
                            QStringList &valores) const;

    // The exports: a representative must be on screen ("Selecione o RCA e
    // depois clique em exportar novamente."); the file goes to the desktop
    // under the dataset's name.
    void Exporta(TDataSet *dados, const QString &nomeRepresentante);

    // Closes the statement queries (the register's close).
    void FechaConsultas();

private:
    void abre(TQuery &query, const Comando &comando);
    void selecionaNotas(TQuery &query, Totais &totais, bool bonificacoes, int rca, const FiltroNotas &filtro);
};

extern TDMRCA *DMRCA;
