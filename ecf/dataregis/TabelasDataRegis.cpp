#include "ecf/dataregis/TRURoECFDataRegis.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/dataregis/ApoioDataRegis.h"
#include "platform/util/BaseException.h"

using dataregis::pos;

namespace {

// A whole number of a table answer; raises the conversion error.
int numeroTabela(const QString &texto)
{
    bool ok = false;
    // Padding spaces are trimmed, so " 7" gives 7. Any other non-numeric text raises the
    // conversion error, which aborts the whole load.
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return n;
}

// Decimal counterpart of numeroTabela: trims the text, then raises the conversion error when it
// does not parse.
kv::Decimal numeroDecimal(const QString &texto)
{
    kv::Decimal v;
    if (!kv::Decimal::tryParse(texto.trimmed(), &v))
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

// Fills a freshly emptied list; on any failure the list is freed, so that
// the next use loads it again.
template <class L>
void preenche(std::unique_ptr<L> &lista, const std::function<void()> &carga)
{
    try {
        carga();
    } catch (...) {
        // The list is freed before the same exception is rethrown, so callers still see the
        // original error.
        lista.reset();
        throw;
    }
}

} // namespace

void TRURoECFDataRegis::CarregaAliquotas()
{
    TRURoECFClass::CarregaAliquotas();
    // Cleared first, so a rate letter missing from the new table, or a failed load, leaves no
    // stale index behind.
    IndiceF.clear();
    IndiceN.clear();
    IndiceI.clear();
    preenche(fpAliquotas, [this] {
        const auto tipo = [this](QChar letra, const QString &indice, TRURoECFAliquota *a) {
            letra = letra.toUpper();
            if (letra == u'F')
                IndiceF = indice;
            else if (letra == u'I')
                IndiceI = indice;
            else if (letra == u'N')
                IndiceN = indice;
            a->SetTipo(letra == u'F' || letra == u'I' || letra == u'N' ? QChar(u'T') : letra);
        };
        // In the "Q" answer, characters 1-2 hold the rate count, followed by one 5-character field
        // per rate: a letter and four digits. Rate i sits at 5i+3..5i+7, so the second rate (i=1)
        // is at 8..12, and digits "1800" give 18.00. A count that is not a number gives an empty
        // table.
        if (EhModelo03() || EhModelo04()) {
            const QString r = EnviaComando(QStringLiteral("Q"));
            bool ok = false;
            int n = pos(r, 1, 2).toInt(&ok);
            if (!ok)
                n = 0;
            for (int i = 0; i < n; ++i) {
                const QString campo = pos(r, 5 * i + 3, 5 * i + 7);
                auto a = std::make_unique<TRURoECFAliquota>();
                a->Indice = DigitosECF(i, 2);
                a->Aliquota = numeroDecimal(campo.mid(1, 4)).divide(kv::Decimal(100), 2);
                tipo(campo.isEmpty() ? QChar(u'T') : campo.at(0), a->Indice, a.get());
                fpAliquotas->Add(a.release());
            }
            return;
        }
        QString resto = EnviaComando(QStringLiteral("p"));
        // The last 14 characters of the "p" answer are not rate records and are dropped. Each
        // record starts with an ASCII letter and runs up to the next one. The scan starts at 1 so
        // that the record's own letter is not taken as the split.
        resto.chop(14);
        int i = 0;
        while (!resto.isEmpty()) {
            qsizetype fim = 1;
            while (fim < resto.size() && !(resto.at(fim).isLetter() && resto.at(fim).unicode() < 128))
                ++fim;
            // Padded with '0' to 33 characters so that a short record still has the rate (2-5) and
            // the total (6-19). For example, "T18" becomes "T18" plus zeros, and its rate reads as
            // 18.00.
            const QString registro = resto.left(fim).leftJustified(33, u'0');
            resto = resto.mid(fim);
            auto a = std::make_unique<TRURoECFAliquota>();
            a->Indice = DigitosECF(i++, 2);
            a->Aliquota = numeroDecimal(pos(registro, 2, 5)).divide(kv::Decimal(100), 2);
            a->Total = dataregis::valor(pos(registro, 6, 19));
            tipo(registro.at(0), a->Indice, a.get());
            fpAliquotas->Add(a.release());
        }
    });
}

void TRURoECFDataRegis::LerTotaisAliquota()
{
    CarregaAliquotas();
    if (!EhModelo03() && !EhModelo04())
        return;
    // The totals start 229 characters into the "GSN" answer, in 33-character slots, one per loaded
    // rate in the same order. Rate i's total is at 33i+6..33i+19, so the second rate's total is at
    // 39..52.
    const QString r = EnviaComando(QStringLiteral("GSN")).mid(229);
    for (int i = 0; i < fpAliquotas->Count(); ++i)
        fpAliquotas->Objects(i)->Total = dataregis::valor(pos(r, 33 * i + 6, 33 * i + 19));
}

void TRURoECFDataRegis::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &)
{
    // The position argument is ignored; the reload picks up whatever index the new rate was given.
    EnviaComando(QStringLiteral("Z01") + tipo.toUpper() + ValorDigitosECF(aliquota, 100, 4), 20);
    CarregaAliquotas();
}

TRURoECFAliquota *TRURoECFDataRegis::AchaICMSAliquota(QString &aliquota)
{
    TRURoECFAliquota *achada = nullptr;
    const QChar primeira = aliquota.isEmpty() ? QChar() : aliquota.at(0).toUpper();
    if (primeira == u'F')
        achada = AchaICMSIndice(IndiceF);
    else if (primeira == u'I')
        achada = AchaICMSIndice(IndiceI);
    else if (primeira == u'N')
        achada = AchaICMSIndice(IndiceN);
    else if (primeira == u'S' || primeira == u'T')
        aliquota = QStringLiteral("T") + aliquota.mid(1, 2).rightJustified(2, u'0');
    if (achada) {
        // On a hit, the caller's text is replaced by the rate's index.
        aliquota = achada->Indice;
        return achada;
    }
    return TRURoECFClass::AchaICMSAliquota(aliquota);
}

kv::Decimal TRURoECFDataRegis::totalAliquota(const QString &indice)
{
    // Reloads the rate table, and on families 03 and 04 the totals as well, on every call.
    LerTotaisAliquota();
    // An empty index means the table has no rate of that letter, and the result is zero rather
    // than an error.
    if (indice.isEmpty())
        return kv::Decimal();
    TRURoECFAliquota *a = AchaICMSIndice(indice);
    return a ? a->Total : kv::Decimal();
}

kv::Decimal TRURoECFDataRegis::TotalSubstituicaoTributaria() { return totalAliquota(IndiceF); }
kv::Decimal TRURoECFDataRegis::TotalNaoTributado() { return totalAliquota(IndiceN); }
kv::Decimal TRURoECFDataRegis::TotalIsencao() { return totalAliquota(IndiceI); }

void TRURoECFDataRegis::CarregaFormasPagamento()
{
    TRURoECFClass::CarregaFormasPagamento();
    preenche(fpFormasPagamento, [this] {
        // The "f" answer, with newlines removed, holds 32 slots of 30 characters. Empty slots are
        // skipped, but each index still comes from its slot number, so forms in slots 1 and 3 get
        // indexes built from 0 and 2.
        if (EhModelo03() || EhModelo04()) {
            const QString r = EnviaComando(QStringLiteral("f")).remove(u'\n');
            for (int i = 1; i <= 32; ++i) {
                const QString campo = pos(r, 30 * (i - 1) + 1, 30 * i).trimmed();
                if (campo.isEmpty())
                    continue;
                auto *f = new TRURoECFFormaPagamento;
                f->Indice = DigitosECF(i - 1, 2);
                f->Descricao = pos(campo, 3, 16);
                f->Total = dataregis::valor(pos(campo, 18, 31));
                f->PermiteVinculado = true;
                fpFormasPagamento->Add(f);
            }
            return;
        }
        // Other families: the "L" answer comes in 29-character records, with the description at
        // 1-14, a 'T' at 15 allowing linked coupons, and the total at 16-29. Every record is
        // added, blank or not.
        const QString r = EnviaComando(QStringLiteral("L")).remove(u'\n');
        for (int i = 0; 29 * i < r.size(); ++i) {
            const QString registro = r.mid(29 * i, 29);
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = DigitosECF(i, 2);
            f->Descricao = pos(registro, 1, 14).trimmed();
            f->PermiteVinculado = pos(registro, 15, 15) == u"T";
            f->Total = dataregis::valor(pos(registro, 16, 29));
            fpFormasPagamento->Add(f);
        }
    });
}

void TRURoECFDataRegis::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &)
{
    // A description already in the table is refused before anything is sent to the printer.
    if (AchaFPGDescricao(descricao, true, false, false))
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento já cadastrada"));
    const QString texto = ColunasECF(descricao.trimmed(), 14);
    // Families 03 and 04 take the 14-column text ended by '/'. The others take a T or N flag
    // before the text and "01" after it.
    if (EhModelo03() || EhModelo04())
        EnviaComando(QStringLiteral("t01") + texto + u'/');
    else
        EnviaComando(QStringLiteral("t01") + (permiteVinculado ? u'T' : u'N') + texto + QStringLiteral("01"));
    TRURoECFFormasPagamento *lista = GetFormasPagamento();
    auto *f = new TRURoECFFormaPagamento;
    // Appended without a reload; the index is built from the current count, so with 5 forms loaded
    // the new form's index is built from 5.
    f->Indice = DigitosECF(lista->Count(), 2);
    f->Descricao = descricao.trimmed();
    f->PermiteVinculado = permiteVinculado;
    lista->Add(f);
}

void TRURoECFDataRegis::CarregaComprovantesNaoFiscais()
{
    TRURoECFClass::CarregaComprovantesNaoFiscais();
    // Families 03 and 04 keep the list as the base left it, and nothing is read from the printer.
    if (EhModelo03() || EhModelo04())
        return;
    preenche(fpComprovantesNaoFiscais, [this] {
        // Names come in 24-character slots whose first 20 characters are the description, with
        // indexes starting at 1. The "W" totals below go into the same list with indexes from 90.
        const QString nomes = EnviaComando(QStringLiteral("q"), 5);
        for (int i = 0; 24 * i < nomes.size(); ++i) {
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Descricao = nomes.mid(24 * i, 20).trimmed();
            c->Indice = DigitosECF(i + 1, 2);
            fpComprovantesNaoFiscais->Add(c);
        }
        const QString totais = EnviaComando(QStringLiteral("W"), 5);
        for (int i = 0; 30 * i < totais.size(); ++i) {
            // Each 30-character total record has its description at 1-12 and its total at 13-26.
            const QString registro = totais.mid(30 * i, 30);
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = QString::number(90 + i);
            c->Descricao = pos(registro, 1, 12).trimmed();
            c->Total = dataregis::valor(pos(registro, 13, 26));
            fpComprovantesNaoFiscais->Add(c);
        }
    });
}

void TRURoECFDataRegis::ProgramaComprovanteNaoFiscal(QString &descricao, const QString &, const QString &)
{
    // Type and position are unused; the reload picks up the new entry.
    EnviaComando(QStringLiteral("e01") + ColunasECF(descricao, 20) + QStringLiteral("01"));
    CarregaComprovantesNaoFiscais();
}

void TRURoECFDataRegis::CarregaUnidadesMedida()
{
    TRURoECFClass::CarregaUnidadesMedida();
    if (!EhModelo0506())
        return;
    preenche(fpUnidadesMedida, [this] {
        const QString r = EnviaComando(QStringLiteral("m"), 5);
        for (int i = 0; 4 * i < r.size(); ++i) {
            const QString registro = r.mid(4 * i, 4);
            auto *u = new TRURoECFUnidadeMedida;
            // Each 4-character record starts with its 2-digit index. A non-numeric index raises
            // the conversion error, and preenche then frees the list.
            u->Indice = DigitosECF(numeroTabela(pos(registro, 1, 2)), 2);
            u->Descricao = pos(registro, 3, 4).trimmed();
            fpUnidadesMedida->Add(u);
        }
    });
}

void TRURoECFDataRegis::ProgramaUnidadeMedida(QString &descricao)
{
    if (!EhModelo0506())
        return;
    const QString texto = ColunasECF(descricao, 2);
    // An existing description is a silent no-op, matched on its fitted two-column text.
    if (AchaUMDDescricao(texto))
        return;
    EnviaComando(QStringLiteral("s01") + texto);
    CarregaUnidadesMedida();
}
