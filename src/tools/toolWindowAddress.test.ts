import { describe, expect, it } from 'vitest';
import { addressForTab, readLaunchParams } from './toolWindowAddress';

describe('readLaunchParams', () => {
  it.each([
    ['', { media: 'image' }],
    ['?vantorel', { media: 'image' }],
    ['?media=pdf', { media: 'pdf' }],
    ['?media=image&action=image-crop', { media: 'image', action: 'image-crop' }],
    ['?media=video&action=video-trim', { media: 'video', action: 'video-trim' }],
    ['?media=', { media: '' }],
    ['?media=nothing', { media: 'nothing' }],
  ])('%s opens on %j', (search, params) => {
    expect(readLaunchParams(search)).toEqual(params);
  });
});

describe('addressForTab', () => {
  it.each([
    ['/app.html', '?media=image&action=image-crop', '', 'video', '/app.html?media=video'],
    ['/app.html', '?action=image-crop&media=image', '', 'image', '/app.html?media=image'],
    ['/app.html', '?vantorel', '', 'pdf', '/app.html?vantorel&media=pdf'],
    [
      '/app.html',
      '?x=a%20b&action=image-crop',
      '#top',
      'image',
      '/app.html?x=a%20b&media=image#top',
    ],
    ['/app.html', '?media=pdf&media=misc', '', 'audio', '/app.html?media=audio'],
    ['/app.html', '?acti%6Fn=video-trim&media=video', '', 'video', '/app.html?media=video'],
    ['/app.html', '?bad=%E0%A4%A', '', 'image', '/app.html?bad=%E0%A4%A&media=image'],
    ['/app.html', '', '', 'a b&c', '/app.html?media=a%20b%26c'],
  ])('%s%s%s shown on %s becomes %s', (pathname, search, hash, tab, address) => {
    expect(addressForTab({ pathname, search, hash }, tab)).toBe(address);
  });
});
