/*
 * Turns a stored label layout and a list of product codes with copy counts into print jobs for the
 * label component. ImprimeEtiquetas reads the layout row of the current company, its text, barcode
 * and box items, and the rows of the layout's view for the listed codes. It then walks those rows,
 * placing one label per column with every item shifted by the column spacing, and repeats a row
 * for its copies. Each filled row of labels is finished and sent as one job, with a pause between
 * jobs. The component is activated for the walk and deactivated after it, also when an exception
 * leaves.
 */
#include "printing/labels/TDMEtiqueta.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/device/TRURoDevice.h"
#include "platform/ui/StdCtrls.h"
#include "printing/labels/ModeloLayEtiq.h"
#include "printing/labels/TRURoETQ.h"

#include <QPointer>
#include <QThread>

#include <utility>

namespace {

// The module DMEtiqueta returns: set by the first constructor that finds it null, and cleared by
// QPointer when that module is destroyed, so a module created later can take its place.
QPointer<TDMEtiqueta> g_modulo;

const QString separador()
{
    // The line of 43 '=' the log receives after each label placed, one per column and copy.
    return QString(43, QLatin1Char('='));
}

void registra(kv::MemoBase *log, const QString &linha)
{
    log->appendPlainText(linha);
}

// The copies of a view row: those of the last item of its code, 1 when no
// item has it.
int copiasDe(const QList<TZebraItem> &itens, const QString &codigo)
{
    // Every item is checked and the last match wins: with items 12 (2 copies), 7 (1) and 12 (5),
    // code 12 gives 5.
    int copias = 1;
    for (const TZebraItem &i : itens)
        if (i.Codigo == codigo)
            copias = i.Copias;
    return copias;
}

TRURoETQOrientacao orientacao(int valor)
{
    // The stored value is the index of the layout form's orientation list (Normal, 270º, 180º,
    // 90º); 0 and any value outside 1 to 3 print normal.
    switch (valor) {
    case 1:
        return or270;
    case 2:
        return or180;
    case 3:
        return or90;
    default:
        return orNormal;
    }
}

std::unique_ptr<TQuery> itensDoLayout(const char *tabela, const char *empresa, const char *layout, int lecod)
{
    // Table and column names are literals of this file; only the company and the layout code are
    // bound, the current company as :0.
    return AbreConsulta(QStringLiteral("select * from %1 where %2 =:0 and %3 =:1")
                            .arg(QLatin1String(tabela), QLatin1String(empresa), QLatin1String(layout)),
                        QVariantList{CodigoEmpresa, lecod});
}

int inteiro(const TQuery &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna))->AsInteger();
}

} // namespace

TDMEtiqueta::TDMEtiqueta(QObject *dono) : QObject(dono), RURoETQ1(std::make_unique<TRURoETQ>())
{
    setObjectName(QStringLiteral("DMEtiqueta"));
    // Defaults until a print reads the layout: the port is always replaced by the layout's, the
    // model only when the stored value is in range.
    RURoETQ1->SetModelo(etqEpl2);
    RURoETQ1->SetPorta(QStringLiteral("LPT1"));
    // A module created while another is registered does not replace it.
    if (!g_modulo)
        g_modulo = this;
}

TDMEtiqueta::~TDMEtiqueta() = default;

void TDMEtiqueta::ImprimeEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo, kv::MemoBase *log)
{
    // The log is cleared before any check, so a refused call still leaves it empty.
    log->Clear();
    // These refusals show a message and return without touching the component; a missing layout or
    // view below throws instead.
    if (layout <= 0) {
        Mensagem(QStringLiteral("Selecione um Layout de Etiqueta."), 8);
        return;
    }
    if (itens.isEmpty()) {
        Mensagem(QStringLiteral("Informe os registros que serão impressos."), 8);
        return;
    }
    // Only a layout of the current company: another company's would print
    // none of its items (they are read for the current company).
    auto lay = AbreConsulta(QStringLiteral("select * from layetiq where lecod =:0 and leempparcod =:1"),
                            QVariantList{layout, CodigoEmpresa});
    if (lay->IsEmpty())
        throw Exception(QStringLiteral("Layout de Etiqueta ") + QString::number(layout) + QStringLiteral(" não existe."));
    const QString view = lay->FieldByName(QStringLiteral("leview"))->AsString().trimmed();
    const int lecod = inteiro(*lay, "lecod");
    // The three item queries are read once and walked again from the first row for every label
    // placed.
    auto textos = itensDoLayout("layetiq_it", "itempparcod", "itlecod", lecod);
    auto barras = itensDoLayout("layetiq_icb", "icbempparcod", "icblecod", lecod);
    auto caixas = itensDoLayout("layetiq_icx", "icxempparcod", "icxlecod", lecod);
    // Only a relation the catalogue knows is named in the statement, and the
    // codes go as one parameter.
    const QString identificador = kv::IdentificadorViewEtiqueta(view);
    if (identificador.isEmpty())
        throw Exception(QStringLiteral("View ") + view + QStringLiteral(" não existe."));
    QStringList codigos;
    for (const TZebraItem &i : itens)
        codigos << i.Codigo;
    // A view with a row per company (the product labels) gives the current
    // company's rows only, or a product held by two companies prints twice.
    QString sql = QStringLiteral("select * from ") + identificador +
                  QStringLiteral(" where cast(procod as text) = any(string_to_array(:0, ','))");
    // The codes go joined with commas as one text parameter: items 12 and 7 give "12,7", and each
    // row's procod is compared as text with the split list. Rows come in the view's order, once
    // per matching row, not in the list's order.
    QVariantList parametros{codigos.join(QLatin1Char(','))};
    kv::RestringeEmpresaEtiqueta(identificador, sql, parametros);
    auto dados = AbreConsulta(sql, parametros);
    // An empty result is a message, not an exception, and nothing is sent.
    if (dados->IsEmpty()) {
        Mensagem(QStringLiteral("A view: ") + view + QStringLiteral(" não trouxe nenhum dos produtos selecionados."), 4);
        return;
    }

    const int modelo = inteiro(*lay, "lemodelo");
    // A value outside the enumeration's range keeps the model set before, etqEpl2 on a module just
    // constructed.
    if (modelo >= etqNenhum && modelo <= etqEpl2)
        RURoETQ1->SetModelo(TRURoETQModelo(modelo));
    RURoETQ1->SetPorta(lay->FieldByName(QStringLiteral("leporta"))->AsString());
    // A layout without columns prints one label per row.
    const int colunas = std::max(1, inteiro(*lay, "lecolunas"));
    // Each column's items move right by this times the column index from 0: with 200, column 3
    // adds 400 to every horizontal position.
    const int distancia = inteiro(*lay, "le_dif_colunas");

    auto procod = [&] { return dados->FieldByName(QStringLiteral("procod"))->AsString(); };
    // copia counts the labels already placed for the current row, from 1; copias is that row's
    // target from the list.
    int copia = 1;
    int copias = copiasDe(itens, procod());
    registra(log, QStringLiteral("Item: ") + procod());
    registra(log, QStringLiteral("Num. Cópias: ") + QString::number(copias));

    // The interval (the screens' seconds times 1000) paces the rows of
    // labels, each sent whole: as a pause between bytes it made one row take
    // minutes with the screen blocked.
    RURoETQ1->Device().SendBytesInterval = 0;
    // Waits through the device's Pausa hook when one is set, otherwise blocks this thread; zero or
    // a negative interval skips the wait.
    const auto pausa = [this](int ms) {
        if (ms <= 0)
            return;
        if (RURoETQ1->Device().Pausa)
            RURoETQ1->Device().Pausa(ms);
        else
            QThread::msleep(static_cast<unsigned long>(ms));
    };
    RURoETQ1->SetLimparMemoria(true);
    // Ativar is inside the try, so a failing activation still reaches Desativar.
    try {
        RURoETQ1->Ativar();
        dados->First();
        int coluna = 1;
        bool primeira = true;
        while (!dados->Eof()) {
            // std::exchange makes every job but the first wait first, so no pause comes before the
            // first job or after the last.
            if (!std::exchange(primeira, false))
                pausa(intervalo);
            RURoETQ1->IniciarEtiqueta();
            // With 2 columns and rows A (2 copies) then B (1 copy): the first job holds A twice,
            // the second holds B alone, its second column left empty because the rows ran out.
            while (coluna <= colunas && !dados->Eof()) {
                const int deslocamento = distancia * (coluna - 1);
                // Each text item prints the view field named in itcampo; the reverse flag counts
                // only when the column holds exactly lowercase "s".
                for (textos->First(); !textos->Eof(); textos->Next())
                    RURoETQ1->ImprimirTexto(
                        orientacao(inteiro(*textos, "itorientacao")), inteiro(*textos, "itfonte"),
                        inteiro(*textos, "itmultiplicadorh"), inteiro(*textos, "itmultiplicadorv"),
                        inteiro(*textos, "itvertical"), inteiro(*textos, "ithorizontal") + deslocamento,
                        dados->FieldByName(textos->FieldByName(QStringLiteral("itcampo"))->AsString().trimmed())
                            ->AsString(),
                        inteiro(*textos, "itsubfonte"),
                        textos->FieldByName(QStringLiteral("itimprimirreverso"))->AsString() == QLatin1String("s"));
                // The code is printed under the bars only when icbexibecodigo is exactly uppercase
                // "S".
                for (barras->First(); !barras->Eof(); barras->Next())
                    RURoETQ1->ImprimirBarras(
                        orientacao(inteiro(*barras, "icborientacao")),
                        barras->FieldByName(QStringLiteral("icbtipobarras"))->AsString(),
                        barras->FieldByName(QStringLiteral("icblargurabarralarga"))->AsString(),
                        barras->FieldByName(QStringLiteral("icblargurabarrafina"))->AsString(),
                        inteiro(*barras, "icbvertical"), inteiro(*barras, "icbhorizontal") + deslocamento,
                        dados->FieldByName(barras->FieldByName(QStringLiteral("icbcampo"))->AsString().trimmed())
                            ->AsString(),
                        inteiro(*barras, "icbalturacodbarras"),
                        barras->FieldByName(QStringLiteral("icbexibecodigo"))->AsString() == QLatin1String("S")
                            ? becSIM
                            : becNAO);
                // Boxes take no view data, so every label gets the same boxes, shifted per column.
                for (caixas->First(); !caixas->Eof(); caixas->Next())
                    RURoETQ1->ImprimirCaixa(inteiro(*caixas, "icxvertical"),
                                            inteiro(*caixas, "icxhorizontal") + deslocamento,
                                            inteiro(*caixas, "icxlargura"), inteiro(*caixas, "icxaltura"),
                                            inteiro(*caixas, "icxespessuravertical"),
                                            inteiro(*caixas, "icxespessurahorizontal"), 0);
                registra(log, separador());
                // A row repeats until copia reaches copias; only then does the view advance and
                // the next row's copies and log lines come.
                if (copia < copias) {
                    ++copia;
                } else {
                    copia = 1;
                    dados->Next();
                    if (!dados->Eof()) {
                        copias = copiasDe(itens, procod());
                        registra(log, QStringLiteral("Item: ") + procod());
                        registra(log, QStringLiteral("Num. Cópias: ") + QString::number(copias));
                    }
                }
                // The column wraps to 1 after the last; reaching 1 ends the row, so the job is
                // sent even when more rows remain.
                coluna = coluna == colunas ? 1 : coluna + 1;
                if (coluna == 1)
                    break;
            }
            // The interval paces the rows; it is no label advance (the
            // screens pass 1000 ms, which PPLA refuses as an advance): each
            // language takes the component's own.
            RURoETQ1->FinalizarEtiqueta(1, 0);
            registra(log, QStringLiteral("enviando comando para impressora"));
            RURoETQ1->Imprimir(1, 0);
        }
    } catch (...) {
        // The next print must not find the component active.
        RURoETQ1->Desativar();
        throw;
    }
    RURoETQ1->Desativar();
}

namespace kv {

TDMEtiqueta *DMEtiqueta()
{
    // Null while no module is alive.
    return g_modulo.data();
}

} // namespace kv
