/*
 * Builds one Relatorio in the constructor and keeps the two counters its callbacks write.
 * rel.AoRegistro stores the current row in registro, and the detail band's AntesImprimir fills the
 * code and description from it. The tests read "0001 Produto 1" back, so they rely on the row
 * being stored before the band prints. The sub-detail asks Itens for each row, AoItem stores the
 * item index in item, and that band's AntesImprimir reads it. The two constants are the texts the
 * tests expect the barcode reader to decode.
 */
#pragma once
// The sample report of the report tests: a page header, a title with a
// Code 128 C access key and an NFC-e QR code, column headers, 60 detail
// rows that run onto a second page, a sub-detail list after the last row,
// a summary and a page footer with the page counter.

#include "platform/report/Relatorio.h"

#include <memory>

namespace kv::test {

// The tests compare this exact text with what zbarimg reads from the Code 128 bars, so any change
// here also changes the expected value.
inline const QString kChaveAcesso = QStringLiteral("35240612345678000190550010000012341000012345");
inline const QString kQRCodeNFCe = QStringLiteral(
    "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240612345678000190650010000012341000012345|2|2|1|"
    "3A7F0E2B9C14D5A6F8E3B2C1D0E9F8A7B6C5D4E3");

// The callbacks capture this, so a copy or move of an ExemploRelatorio would still write the
// original's counters; keep each object in place while its rel is used.
struct ExemploRelatorio {
    Relatorio rel;
    int registro = 0;
    int item = 0;

    ExemploRelatorio()
    {
        rel.margens = QMarginsF(28, 28, 28, 28);
        rel.titulo = QStringLiteral("Relatório de Exemplo");
        rel.assunto = QStringLiteral("Listagem de itens");
        // The ampersand and angle brackets are here so that PDF_test can check they are escaped in
        // the XML metadata.
        rel.palavrasChave = QStringLiteral("Número:123; Destinatário: CLIENTE & FILHOS <LTDA>");
        // Sixty rows of 14 points run past the first page; the tests expect exactly two pages.
        rel.registros = 60;
        rel.AoRegistro = [this](int r) { registro = r; };

        BandaRel &cab = rel.Banda(TipoBanda::CabecalhoPagina, 20);
        cab.Texto(QRectF(0, 0, 539, 14), QStringLiteral("EMPRESA EXEMPLO LTDA"), 10, true);

        BandaRel &titulo = rel.Banda(TipoBanda::Titulo, 110);
        titulo.Texto(QRectF(0, 0, 300, 16), QStringLiteral("Relatório de Exemplo"), 12, true);
        ElementoRel barras;
        barras.tipo = TipoElemento::CodigoBarras;
        barras.simbologia = Simbologia::Code128C;
        barras.area = QRectF(0, 24, Cm(10), 40);
        barras.texto = kChaveAcesso;
        titulo.Adiciona(barras);
        ElementoRel qr;
        qr.tipo = TipoElemento::QRCode;
        qr.area = QRectF(420, 0, 100, 100);
        qr.texto = kQRCodeNFCe;
        titulo.Adiciona(qr);

        BandaRel &colunas = rel.Banda(TipoBanda::CabecalhoColunas, 16);
        colunas.Texto(QRectF(0, 0, 100, 12), QStringLiteral("Código"), 8, true);
        colunas.Texto(QRectF(120, 0, 200, 12), QStringLiteral("Descrição"), 8, true);

        BandaRel &detalhe = rel.Banda(TipoBanda::Detalhe, 14);
        // Naming the elements lets AntesImprimir find them with Elemento instead of relying on
        // their order in the band.
        detalhe.Texto(QRectF(0, 0, 100, 12), QString()).nome = QStringLiteral("codigo");
        detalhe.Texto(QRectF(120, 0, 200, 12), QString()).nome = QStringLiteral("descricao");
        detalhe.AntesImprimir = [this](BandaRel &b) {
            b.Elemento(QStringLiteral("codigo")).texto = QStringLiteral("%1").arg(registro + 1, 4, 10, QChar(u'0'));
            b.Elemento(QStringLiteral("descricao")).texto = QStringLiteral("Produto %1").arg(registro + 1);
        };

        BandaRel &sub = rel.Banda(TipoBanda::SubDetalhe, 12);
        sub.Texto(QRectF(20, 0, 300, 12), QString()).nome = QStringLiteral("obs");
        // registro is zero-based, as the "+ 1" in the detail text shows, so 59 is the last of the
        // 60 rows; only that row gets three observations.
        sub.Itens = [this] { return registro == 59 ? 3 : 0; };
        sub.AoItem = [this](int i) { item = i; };
        sub.AntesImprimir = [this](BandaRel &b) {
            b.Elemento(QStringLiteral("obs")).texto = QStringLiteral("Observação %1").arg(item + 1);
        };

        BandaRel &resumo = rel.Banda(TipoBanda::Resumo, 20);
        resumo.Texto(QRectF(0, 4, 300, 12), QStringLiteral("Total de itens: 60"), 9, true);

        BandaRel &rodape = rel.Banda(TipoBanda::RodapePagina, 20);
        ElementoRel &pagina = rodape.Texto(QRectF(0, 4, 539, 12), QStringLiteral("Página %PAGINA% de %PAGINAS%"), 8,
                                           false, Qt::AlignRight);
        // With the counter flag set, the markers are read back as "Página 1 de 2" and "Página 2 de
        // 2".
        pagina.contadorPaginas = true;
    }
};

} // namespace kv::test
